object FicheParamsConnexionDOdede: TFicheParamsConnexionDOdede
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Param'#232'tres de connexion'
  ClientHeight = 154
  ClientWidth = 278
  Color = clWhite
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'Calibri'
  Font.Style = []
  KeyPreview = True
  Position = poScreenCenter
  OnDestroy = FormDestroy
  OnKeyUp = FormKeyUp
  PixelsPerInch = 96
  TextHeight = 15
  object CadreExpert: TPersoGroupBox
    AlignWithMargins = True
    Left = 8
    Top = 8
    Width = 262
    Height = 101
    Margins.Left = 8
    Margins.Top = 8
    Margins.Right = 8
    Margins.Bottom = 8
    Align = alClient
    Caption = 'Identifiants DOdede'
    CaptionColor = clWhite
    ColorHeader = 13606400
    StyleFrame = sgHeaderBottomLine
    UpperCase = True
    TabOrder = 0
    VirtualGrid.Active = True
    VirtualGrid.RowHeight = 28
    VirtualGrid.Margins.Left = 10
    VirtualGrid.Margins.Top = 20
    VirtualGrid.Margins.Right = 10
    VirtualGrid.Margins.Bottom = 10
    VirtualGrid.Cols = <
      item
        Width = 90
        HorzAlign = haLeft
      end
      item
        Width = 150
        HorzAlign = haFull
      end>
    VirtualGrid.Rows = <
      item
        Controls = 'Label23 | LoginExpert'
      end
      item
        Controls = 'Label4 | MotDePasseExpert'
      end>
    object Label23: TLabel
      Left = 12
      Top = 30
      Width = 80
      Height = 15
      Caption = 'Login'
    end
    object LoginExpert: TPersoEdit
      Left = 102
      Top = 26
      Width = 150
      Height = 23
      MaxLength = 255
      TabOrder = 0
      CheckInput = ciNone
    end
    object Label4: TLabel
      Left = 12
      Top = 58
      Width = 80
      Height = 15
      Caption = 'Mot de passe'
    end
    object MotDePasseExpert: TPersoEdit
      Left = 102
      Top = 54
      Width = 150
      Height = 23
      PasswordChar = '*'
      TabOrder = 1
      CheckInput = ciNone
    end
  end
  object FondBouton: TFond
    Left = 0
    Top = 117
    Width = 278
    Height = 37
    Align = alBottom
    AlignCenter = True
    Color = 16053490
    TabOrder = 1
    object Fond2: TFond
      Left = 41
      Top = 4
      Width = 196
      Height = 29
      Color = 16053490
      TabOrder = 0
      object BoutonValider: TPersoButton
        Left = 0
        Top = 0
        Width = 95
        Height = 29
        Caption = 'Valider'
        TabOrder = 0
        Appearance.BorderColor = 15263976
        Appearance.CaptionColor = 8684415
        Appearance.CaptionColorHot = 3351444
        Appearance.CaptionColorDown = 5194467
        Appearance.Color = 16053490
        Appearance.CaptionMargin = 4
        OnClick = BoutonValiderClick
      end
      object BoutonAnnuler: TPersoButton
        Left = 101
        Top = 0
        Width = 95
        Height = 29
        Caption = 'Annuler'
        Cancel = True
        TabOrder = 1
        Appearance.BorderColor = 15263976
        Appearance.CaptionColor = 8684415
        Appearance.CaptionColorHot = 3351444
        Appearance.CaptionColorDown = 5194467
        Appearance.Color = 16053490
        Appearance.CaptionMargin = 4
        OnClick = BoutonAnnulerClick
      end
    end
  end
end
