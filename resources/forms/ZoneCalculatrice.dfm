object FicheZoneCalculatrice: TFicheZoneCalculatrice
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Calculatrice'
  ClientHeight = 106
  ClientWidth = 240
  Color = clWhite
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'Calibri'
  Font.Style = []
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 15
  object Label56: TLabel
    Left = 4
    Top = 8
    Width = 98
    Height = 15
    Caption = 'Formule de calcul'
  end
  object Label57: TLabel
    Left = 106
    Top = 52
    Width = 44
    Height = 15
    Anchors = [akTop, akRight]
    Caption = 'R'#233'sultat'
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Calibri'
    Font.Style = [fsItalic]
    ParentFont = False
  end
  object FormuleCalcul: TPersoEdit
    Left = 4
    Top = 24
    Width = 231
    Height = 23
    Anchors = [akLeft, akTop, akRight]
    TabOrder = 0
    ButtonWidth = 23
    ButtonMarkColor = clRed
    CheckInput = ciNone
    OnExit = FormuleCalculExit
    OnKeyPress = FormuleCalculKeyPress
  end
  object Resultat: TZoneTexte
    Left = 154
    Top = 49
    Width = 81
    Height = 21
    Alignment = taRightJustify
    Anchors = [akTop, akRight]
    AutoSize = False
    BevelKind = bkFlat
    BorderWidth = 2
    Color = 12515809
    FormatValue = ',0'
  end
  object FondBouton: TFond
    Left = 0
    Top = 69
    Width = 240
    Height = 37
    Align = alBottom
    AlignCenter = True
    Color = 16053490
    TabOrder = 1
    object Fond2: TFond
      Left = 22
      Top = 4
      Width = 196
      Height = 29
      Color = 16053490
      TabOrder = 0
      object Valider: TPersoButton
        Left = 0
        Top = 0
        Width = 95
        Height = 29
        Caption = 'Valider'
        Appearance.BorderColor = 15263976
        Appearance.CaptionColor = 8684415
        Appearance.CaptionColorHot = 3351444
        Appearance.CaptionColorDown = 5194467
        Appearance.Color = 16053490
        Appearance.CaptionMargin = 4
        OnClick = ValiderClick
      end
      object Annuler: TPersoButton
        Left = 101
        Top = 0
        Width = 95
        Height = 29
        Caption = 'Annuler'
        Cancel = True
        ModalResult = 2
        Appearance.BorderColor = 15263976
        Appearance.CaptionColor = 8684415
        Appearance.CaptionColorHot = 3351444
        Appearance.CaptionColorDown = 5194467
        Appearance.Color = 16053490
        Appearance.CaptionMargin = 4
      end
    end
  end
end
