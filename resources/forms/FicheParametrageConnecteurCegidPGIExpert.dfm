object FicheParametrageConnecteurCegidPGIExpert: TFicheParametrageConnecteurCegidPGIExpert
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Param'#233'trage avec Cegid PGI Expert'
  ClientHeight = 288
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
  object LblCheminAcces: TLabel
    Left = 24
    Top = 64
    Caption = 'Nom du serveur'
  end
  object SelectionServeurPGI: TZELFileNameEdit
    Left = 130
    Top = 56
    Width = 322
    Height = 32
    RoundRadius = 4
    BorderColor = clSilver
    TabOrder = 1
  end
  object imgAideServeurPGI: TImage
    Left = 460
    Top = 62
    Width = 20
    Height = 20
    Hint = 'Nom du serveur sans "\" (exemple : SRVCOMPTA\SQLPGI)'
    ShowHint = True
  end
  object LblLoginPGI: TLabel
    Left = 24
    Top = 104
    Caption = 'Login'
  end
  object EdtLogin: TZELEdit
    Left = 130
    Top = 96
    Width = 322
    Height = 32
    RoundRadius = 4
    BorderColor = clSilver
    TabOrder = 1
  end
  object ImageAideLoginPGI: TImage
    Left = 460
    Top = 102
    Width = 20
    Height = 20
    Hint = 'Login et mot de passe de connexion au serveur SQL Server PGI'
    ShowHint = True
  end
  object LblMotPasse: TLabel
    Left = 24
    Top = 144
    Caption = 'Mot de passe'
  end
  object EdtMotPasse: TZELEdit
    Left = 130
    Top = 136
    Width = 322
    Height = 32
    RoundRadius = 4
    BorderColor = clSilver
    TabOrder = 1
    PasswordChar = '*'
  end
  object btnExclusionDossiers: TZELButton
    Left = 304
    Top = 186
    Width = 180
    Height = 32
    Caption = 'Exclure des dossiers'
    TabOrder = 7
    Appearance.Look = blOutlinedPrimary
    OnClick = btnExclusionDossiersClick
  end
  object tsActif: TZELToggleSwitch
    Left = 24
    Top = 192
    Width = 200
    Height = 24
    Caption = 'Actif'
    TabOrder = 8
  end
  object FondBoutons: TFond
    Left = 0
    Top = 232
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
