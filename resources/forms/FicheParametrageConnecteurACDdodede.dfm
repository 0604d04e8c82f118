object FicheParametrageConnecteurACDdodede: TFicheParametrageConnecteurACDdodede
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Param'#233'trage avec ACD dodede'
  ClientHeight = 324
  ClientWidth = 508
  Color = 16775669
  Font.Color = 3879724
  Font.Height = -12
  Font.Name = 'Segoe UI'
  Position = poMainFormCenter
  Scaled = False
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 15
  object titleBar: TZELPopupTitleBar
    Left = 0
    Top = 0
    Width = 508
    Height = 48
    Align = alTop
    TitleHeight = 48
    BorderIcons = [biSystemMenu, biHelp]
    ShowCaption = False
    ImageIndexHelp = 3
    OnHelpClick = titleBarHelpClick
  end
  object LblURLConnexionDOdede: TLabel
    Left = 24
    Top = 140
    Caption = 'URL de connexion'
  end
  object EdtURLConnexionDOdede: TZELEdit
    Left = 24
    Top = 160
    Width = 322
    Height = 32
    RoundRadius = 4
    BorderColor = clSilver
    TabOrder = 1
  end
  object lblFormatAttendu: TLabel
    Left = 24
    Top = 200
    Caption = 'Format attendu'
  end
  object lblExemple: TLabel
    Left = 130
    Top = 200
    Caption = 'https://serveur.exemple.fr/cnx/api'
  end
  object tsActif: TZELToggleSwitch
    Left = 24
    Top = 232
    Width = 200
    Height = 24
    Caption = 'Actif'
    TabOrder = 8
  end
  object FondBoutons: TFond
    Left = 0
    Top = 268
    Width = 508
    Height = 56
    Align = alBottom
    Color = clWhite
    TabOrder = 9
    object BoutonValider: TZELButton
      AlignWithMargins = True
      Left = 376
      Top = 12
      Width = 108
      Height = 32
      Margins.Left = 0
      Margins.Top = 12
      Margins.Right = 24
      Margins.Bottom = 12
      Align = alRight
      Caption = 'Valider'
      TabOrder = 1
      Appearance.Look = blPrimary
      OnClick = BoutonValiderClick
    end
    object BoutonAnnuler: TZELButton
      AlignWithMargins = True
      Left = 252
      Top = 12
      Width = 108
      Height = 32
      Margins.Left = 0
      Margins.Top = 12
      Margins.Right = 16
      Margins.Bottom = 12
      Align = alRight
      Caption = 'Annuler'
      ModalResult = 2
      TabOrder = 0
      Appearance.Look = blOutlinedPrimary
    end
  end
end
