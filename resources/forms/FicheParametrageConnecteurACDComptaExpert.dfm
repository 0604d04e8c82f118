object FicheParametrageConnecteurACDComptaExpert: TFicheParametrageConnecteurACDComptaExpert
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Param'#233'trage avec ACD ComptaExpert'
  ClientHeight = 172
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
  object tsActif: TZELToggleSwitch
    Left = 24
    Top = 72
    Width = 200
    Height = 24
    Caption = 'Actif'
    TabOrder = 8
  end
  object FondBoutons: TFond
    Left = 0
    Top = 116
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
