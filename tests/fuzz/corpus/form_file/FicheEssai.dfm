object FicheEssai: TFicheEssai
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Fiche d'#39'essai'
  ClientHeight = 200
  ClientWidth = 300
  Color = clWhite
  Font.Height = -13
  Font.Name = 'Calibri'
  Font.Style = [fsBold]
  OnCreate = FicheCreate
  PixelsPerInch = 96
  TextHeight = 15
  object FondHaut: TProbePanel
    Left = 0
    Top = 0
    Width = 300
    Height = 100
    Align = alTop
    object FondInterieur: TProbePanel
      Left = 10
      Top = 10
      Width = 100
      Height = 50
      Anchors = [akLeft, akTop, akRight]
      Margins.Left = 5
      object BoutonValider: TButton
        Left = 4
        Top = 4
        Width = 80
        Height = 24
        Caption = 'VALIDER'
        Default = True
        ModalResult = 1
        OnClick = BoutonValiderClick
      end
    end
  end
  object Sonde: TProbe
    Count = 42
    Active = True
    Ratio = 1.5
    Title = 'Ligne '#233't'#233 +
      ' suite'
    Lines.Strings = (
      'un'
      'l''autre')
    Kind = pkThird
    Color = $00112233
    Style.Color = clRed
    Style.Radius = 4
    Items = <
      item
        Caption = 'Un'
        Width = 10
      end
      item
        Caption = 'Deux'
      end>
    Peer = ModuleEssai.Cible
    Buddy = Suivante
    OnFire = SondeFire
  end
  object Suivante: TProbe
  end
end
