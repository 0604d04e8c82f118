object FicheParametrageConnecteurSageCoala: TFicheParametrageConnecteurSageCoala
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Param'#233'trage avec Sage Coala'
  ClientHeight = 288
  ClientWidth = 508
  Color = 16775669
  Font.Color = 3879724
  Font.Height = -12
  Font.Name = 'Segoe UI'
  Position = poMainFormCenter
  Scaled = False
  OnShow = FormShow
  OnResize = FormResize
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
    Top = 60
    Caption = 'Chemin d''acc'#232's '
  end
  object SelectionCOALA: TZELFileNameEdit
    Left = 24
    Top = 80
    Width = 322
    Height = 32
    RoundRadius = 4
    BorderColor = clSilver
    TabOrder = 1
    Filter = 'Ex'#233'cutable (*.exe)|*.exe'
    DefaultExt = 'exe'
  end
  object LblExempleEmplacementCOALA: TLabel
    Left = 24
    Top = 118
    Caption = 'Exemple de chemin '
  end
  object ExempleEmplacementCOALA: TLabel
    Left = 150
    Top = 118
    Caption = 'C:\CoalaClient\EspaceExpertClient.exe'
  end
  object tsUtiliserDossiers: TZELToggleSwitch
    Left = 24
    Top = 144
    Width = 420
    Height = 24
    Caption = 'Utiliser la liste des dossiers dans les logiciels'
    TabOrder = 2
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
    Top = 198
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
