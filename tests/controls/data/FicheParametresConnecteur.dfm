object FicheParametresConnecteur: TForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Param'#232'tres du connecteur'
  ClientHeight = 260
  ClientWidth = 420
  Color = clWhite
  Font.Height = -13
  Font.Name = 'Carlito'
  PixelsPerInch = 96
  TextHeight = 15
  object titleBar: TZELPopupTitleBar
    Left = 0
    Top = 0
    Width = 420
    Height = 60
    BorderIcons = [biSystemMenu, biMinimize, biHelp]
    ButtonSize = 32
    TitleHeight = 60
    TitleFontSize = 14
    ImageIndexClose = 0
    OnHelpClick = titleBarHelpClick
  end
  object Actif: TZELToggleSwitch
    Left = 16
    Top = 80
    Width = 120
    Height = 24
    Caption = 'Actif'
    Checked = True
    KnobSpacing = 50
    BorderWidth = 2
    SwitchWidth = 40
    OnChange = ActifChange
  end
end
