object FicheParamsConnexionGenerique: TFicheParamsConnexionGenerique
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Param'#232'tres de connexion'
  ClientHeight = 164
  ClientWidth = 283
  Color = clWhite
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'Calibri'
  Font.Style = []
  KeyPreview = True
  Position = poScreenCenter
  OnKeyPress = FormKeyPress
  PixelsPerInch = 96
  TextHeight = 15
  object Cadre: TPersoGroupBox
    AlignWithMargins = True
    Left = 8
    Top = 8
    Width = 267
    Height = 111
    Margins.Left = 8
    Margins.Top = 8
    Margins.Right = 8
    Margins.Bottom = 8
    Align = alClient
    Caption = 'Identifiants ZEL'
    CaptionColor = clWhite
    ColorHeader = 13606400
    StyleFrame = sgHeaderBottomLine
    UpperCase = True
    TabOrder = 0
    VirtualGrid.Active = True
    VirtualGrid.RowHeight = 28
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
        Controls = 'Label23 | ZoneLogin'
      end
      item
        Controls = 'Label4 | ZoneMotDePasse'
      end
      item
        Controls = 'chkSeSouvenirDeMoi'
        Full = True
      end>
    object Label23: TLabel
      Left = 12
      Top = 30
      Width = 80
      Height = 15
      Caption = 'Login'
    end
    object ZoneLogin: TPersoEdit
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
    object ZoneMotDePasse: TPersoEdit
      Left = 102
      Top = 54
      Width = 150
      Height = 23
      PasswordChar = '*'
      TabOrder = 1
      CheckInput = ciNone
    end
    object chkSeSouvenirDeMoi: TPersoCheckBox
      Left = 12
      Top = 84
      Width = 240
      Height = 17
      Caption = 'Se souvenir de moi'
      TabOrder = 2
      Visible = False
    end
  end
  object FondBouton: TFond
    Left = 0
    Top = 127
    Width = 283
    Height = 37
    Align = alBottom
    AlignCenter = True
    TabOrder = 1
    object Fond2: TFond
      Left = 43
      Top = 4
      Width = 196
      Height = 29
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
