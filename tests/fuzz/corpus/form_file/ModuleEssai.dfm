object ModuleEssai: TProbeModule
  object Cible: TProbe
    Title = 'cible'
  end
end
