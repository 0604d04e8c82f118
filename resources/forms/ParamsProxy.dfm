object FicheOptionMiseAJourAutomatique: TFicheOptionMiseAJourAutomatique
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Options de mise '#224' jour'
  ClientHeight = 255
  ClientWidth = 420
  Color = clWhite
  Font.Color = clBlack
  Font.Height = -13
  Font.Name = 'Calibri'
  Font.Style = []
  KeyPreview = True
  Position = poScreenCenter
  OnKeyUp = FormKeyUp
  OnShow = ParamProxyClick
  PixelsPerInch = 96
  TextHeight = 15
  object FondProxy: TFond
    Left = 0
    Top = 0
    Width = 420
    Height = 216
    Align = alClient
    Color = clWhite
    ColorStep = 32
    ParentBackground = False
    TabOrder = 0
    object ParamProxy: TPersoRadioGroup
      AlignWithMargins = True
      Left = 8
      Top = 8
      Width = 404
      Height = 200
      Margins.Left = 8
      Margins.Top = 8
      Margins.Right = 8
      Margins.Bottom = 8
      Align = alTop
      Caption = 'PARAM'#200'TRES PROXY'
      CaptionColor = clWhite
      ColorHeader = 13606400
      StyleFrame = sgHeaderBottomLine
      TopZone = 33
      TabOrder = 0
      Items.Strings = (
        'Aucun proxy'
        'D'#233'tecter automatiquement les r'#233'glages (recommand'#233')'
        'Configurer manuellement :')
      OnClick = ParamProxyClick
      object LabelServeur: TLabel
        Left = 34
        Top = 110
        Width = 80
        Height = 15
        Caption = 'Serveur'
      end
      object Serveur: TPersoEdit
        Left = 118
        Top = 106
        Width = 170
        Height = 23
        MaxLength = 255
        TabOrder = 3
        CheckInput = ciNone
      end
      object LabelPort: TLabel
        Left = 298
        Top = 110
        Width = 30
        Height = 15
        Caption = 'Port'
      end
      object Port: TPersoEdit
        Left = 330
        Top = 106
        Width = 60
        Height = 23
        MaxLength = 5
        TabOrder = 4
        CheckInput = ciNone
      end
      object LabelUtilisateur: TLabel
        Left = 34
        Top = 140
        Width = 80
        Height = 15
        Caption = 'Utilisateur'
      end
      object Utilisateur: TPersoEdit
        Left = 118
        Top = 136
        Width = 272
        Height = 23
        MaxLength = 255
        TabOrder = 5
        CheckInput = ciNone
      end
      object LabelMDP: TLabel
        Left = 34
        Top = 170
        Width = 80
        Height = 15
        Caption = 'Mot de passe'
      end
      object MDP: TPersoEdit
        Left = 118
        Top = 166
        Width = 272
        Height = 23
        MaxLength = 255
        PasswordChar = '#'
        TabOrder = 6
        CheckInput = ciNone
      end
      object TesterProxy: TPersoButton
        Left = 250
        Top = 2
        Width = 140
        Height = 25
        Caption = 'Tester la connexion'
        TabOrder = 7
        Visible = False
        OnClick = TesterProxyClick
      end
    end
  end
  object FondBouton: TFond
    Left = 0
    Top = 216
    Width = 420
    Height = 39
    Align = alBottom
    AlignCenter = True
    Color = 16053490
    ColorStep = 32
    ParentBackground = False
    TabOrder = 1
    object Fond2: TFond
      Left = 112
      Top = 5
      Width = 196
      Height = 29
      AutoSize = True
      Color = 16053490
      ColorStep = 32
      ParentBackground = False
      TabOrder = 0
      object BoutonOK: TPersoButton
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
        OnClick = BoutonOKClick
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
