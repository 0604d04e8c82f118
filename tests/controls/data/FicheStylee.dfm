object FicheStylee: TForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Fiche stylée'
  ClientWidth = 360
  ClientHeight = 200
  Color = clWhite
  object StyleForm: TZELStyleForm
  end
  object StylerFond: TFondStyler
  end
  object FormStyler: TPersoFormStyler
    AppStyler = DataModuleParametrageInterfaceZEL.AppStylerZEL
  end
  object Bandeau: TFond
    Left = 0
    Top = 0
    Width = 360
    Height = 48
    Align = alTop
    Styler = StylerFond
    object Titre: TZoneTexte
      Left = 16
      Top = 12
      Width = 300
      Height = 24
      Alignment = taLeftJustify
      Caption = 'Paramètres de l''interface'
      Font.Color = clWhite
      Font.Height = -16
      Font.Name = 'Calibri'
      Font.Style = [fsBold]
      Transparent = True
    end
  end
  object BoutonEnvoyer: TZELButton
    Left = 24
    Top = 72
    Width = 140
    Height = 32
    Caption = 'Envoyer'
    Appearance.Look = blPrimary
  end
  object BoutonValider: TPersoButton
    Left = 24
    Top = 144
    Width = 130
    Height = 32
    Caption = 'Valider'
    Images = DataModuleParametrageInterfaceZEL.PngImageListBoutonDeBase
    Styler = DataModuleParametrageInterfaceZEL.StylerBoutonValider
  end
  object BoutonAnnuler: TPersoButton
    Left = 200
    Top = 144
    Width = 130
    Height = 32
    Caption = 'Annuler'
    Images = DataModuleParametrageInterfaceZEL.PngImageListBoutonDeBase
    Styler = DataModuleParametrageInterfaceZEL.StylerBoutonAnnuler
  end
end
