object FicheMotDePasse: TFicheMotDePasse
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Mot de passe'
  ClientHeight = 90
  ClientWidth = 240
  Color = clWhite
  Font.Color = clBlack
  Font.Height = -13
  Font.Name = 'Calibri'
  Font.Style = []
  FormStyle = fsStayOnTop
  Position = poMainFormCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 15
  object LblMDP: TLabel
    Left = 5
    Top = 8
    Width = 77
    Height = 15
    Caption = 'Mot de passe'
  end
  object ZoneMotDePasse: TPersoEdit
    Left = 5
    Top = 24
    Width = 230
    Height = 23
    CharCase = ccUpper
    MaxLength = 25
    PasswordChar = '*'
    TabOrder = 0
    CheckInput = ciNone
    ShowButton = True
    ButtonWidth = 23
    ButtonImageList = DataModuleParametrageInterfaceZEL.PngImageListBoutonDeBase
    ButtonImageIndex = 89
    OnButtonClick = ZoneMotDePasseButtonClick
    OnKeyPress = ZoneMotDePasseKeyPress
  end
  object FondBouton: TFond
    Left = 0
    Top = 51
    Width = 240
    Height = 39
    Align = alBottom
    AlignCenter = True
    Color = 16053490
    ColorStep = 32
    ParentBackground = False
    TabOrder = 1
    object Fond2: TFond
      Left = 22
      Top = 5
      Width = 196
      Height = 29
      AutoSize = True
      Color = 16053490
      ColorStep = 32
      ParentBackground = False
      TabOrder = 0
      object BoutonValider: TPersoButton
        Left = 0
        Top = 0
        Width = 95
        Height = 29
        Caption = 'VALIDER'
        Font.Color = 13671936
        Font.Height = -13
        Font.Name = 'Calibri'
        Font.Style = []
        ParentFont = False
        TabOrder = 0
        Images = DataModuleParametrageInterfaceZEL.PngImageListBoutonDeBase
        Styler = DataModuleParametrageInterfaceZEL.StylerBoutonValider
        OnClick = BoutonValiderClick
      end
      object BoutonAnnuler: TPersoButton
        Left = 101
        Top = 0
        Width = 95
        Height = 29
        Caption = 'ANNULER'
        Cancel = True
        Font.Color = 13671936
        Font.Height = -13
        Font.Name = 'Calibri'
        Font.Style = []
        ModalResult = 2
        ParentFont = False
        TabOrder = 1
        Images = DataModuleParametrageInterfaceZEL.PngImageListBoutonDeBase
        Styler = DataModuleParametrageInterfaceZEL.StylerBoutonAnnuler
      end
    end
  end
end
