object FicheApp: TFicheApp
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Installation de ZEL Suite'
  ClientHeight = 400
  ClientWidth = 640
  Color = clWhite
  Font.Color = 4210752
  Font.Height = -13
  Font.Name = 'Calibri'
  Font.Style = []
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 15
  object FondImageZEL: TFondImage
    Left = 0
    Top = 0
    Width = 640
    Height = 400
    Align = alClient
    Color = 7031808
    ColorStep = 32
    ParentBackground = False
    Picture = 'FondInstallZEL_SVG'
    PictureAlign = paStretched
    OnMouseMove = FicheAppMouseMove
    object FondVoletGauche: TFond
      Left = 0
      Top = 0
      Width = 180
      Height = 400
      Align = alLeft
      Color = 7031808
      ColorStep = 32
      Opacite = 0
      OnMouseMove = FicheAppMouseMove
      object LogoZEL: TImage
        Left = 24
        Top = 28
        Width = 120
        Height = 48
        Cursor = crHandPoint
        Hint = 'ZEL Suite'
        Picture = 'LogoZEL_SVG'
        Proportional = True
        Stretch = True
        OnClick = LogoZELClick
      end
      object ImageConseil: TImage
        Left = 42
        Top = 262
        Width = 96
        Height = 96
        Cursor = crHandPoint
        Center = True
        OnClick = LogoZELClick
      end
    end
    object FondLogiciel: TFond
      Left = 180
      Top = 0
      Width = 460
      Height = 400
      Align = alClient
      Color = clWhite
      ColorStep = 32
      ParentBackground = False
      OnMouseMove = FicheAppMouseMove
      object FondHaut: TFond
        Left = 0
        Top = 0
        Width = 460
        Height = 34
        Align = alTop
        Color = clWhite
        ColorStep = 32
        ParentBackground = False
        OnMouseMove = FicheAppMouseMove
        object ReduireBarre: TPersoButton
          Left = 296
          Top = 6
          Width = 72
          Height = 24
          Caption = 'R'#201'DUIRE'
          Anchors = [akTop, akRight]
          Appearance.Look = lpbCustom
          Appearance.Opacity = 100
          Appearance.BorderType = btNone
          Appearance.Color = clWhite
          Appearance.ColorHot = 15790320
          Appearance.ColorDown = 14737632
          Appearance.CaptionColor = 8421504
          Appearance.CaptionColorHot = 7031808
          Appearance.CaptionColorDown = 7031808
          OnClick = ReduireBarreClick
        end
        object FermerBarre: TPersoButton
          Left = 376
          Top = 6
          Width = 72
          Height = 24
          Caption = 'FERMER'
          Anchors = [akTop, akRight]
          Appearance.Look = lpbCustom
          Appearance.Opacity = 100
          Appearance.BorderType = btNone
          Appearance.Color = clWhite
          Appearance.ColorHot = 15790320
          Appearance.ColorDown = 14737632
          Appearance.CaptionColor = 8421504
          Appearance.CaptionColorHot = 2960895
          Appearance.CaptionColorDown = 2960895
          OnClick = FermerBarreClick
        end
      end
      object FondTitre: TFond
        Left = 0
        Top = 34
        Width = 460
        Height = 56
        Align = alTop
        Color = clWhite
        ColorStep = 32
        ParentBackground = False
        OnMouseMove = FicheAppMouseMove
        object LblNomLogiciel: TZoneTexte
          AutoSize = False
          Left = 28
          Top = 6
          Width = 400
          Height = 40
          Alignment = taLeftJustify
          Caption = 'Installation de ZEL Suite '
          Font.Color = 7031808
          Font.Height = -27
          Font.Name = 'Calibri'
          Font.Style = [fsBold]
          ParentFont = False
          Transparent = True
        end
      end
      object FondBouton: TFond
        Left = 0
        Top = 336
        Width = 460
        Height = 64
        Align = alBottom
        Color = clWhite
        ColorStep = 32
        ParentBackground = False
        OnMouseMove = FicheAppMouseMove
        object BtAvance: TPersoButton
          Left = 28
          Top = 14
          Width = 150
          Height = 36
          Caption = 'Options avanc'#233'es'
          Appearance.Look = lpbCustom
          Appearance.Opacity = 100
          Appearance.BorderType = btSimple
          Appearance.BorderColor = 13421772
          Appearance.BorderColorHot = 7031808
          Appearance.BorderColorDown = 7031808
          Appearance.Color = clWhite
          Appearance.ColorHot = 16181744
          Appearance.ColorDown = 15524830
          Appearance.CaptionColor = 7031808
          Appearance.CaptionColorHot = 7031808
          Appearance.CaptionColorDown = 7031808
          Appearance.CaptionColorDisable = 12632256
          OnClick = BtAvanceClick
        end
        object BtInstaller: TPersoButton
          Left = 292
          Top = 14
          Width = 140
          Height = 36
          Caption = 'Installer'
          Anchors = [akTop, akRight]
          Default = True
          Styler = BoutonInstallerStyler
          OnClick = BtInstallerClick
        end
      end
      object FondInstall: TFond
        Left = 0
        Top = 90
        Width = 460
        Height = 246
        Align = alClient
        Color = clWhite
        ColorStep = 32
        ParentBackground = False
        OnMouseMove = FicheAppMouseMove
        object LblDossiers: TZoneTexte
          AutoSize = False
          Left = 28
          Top = 8
          Width = 400
          Height = 22
          Alignment = taLeftJustify
          Caption = 'Emplacement de l'#39'installation'
          Font.Color = 7031808
          Font.Height = -15
          Font.Name = 'Calibri'
          Font.Style = [fsBold]
          ParentFont = False
          Transparent = True
        end
        object FondConfig: TFond
          Left = 28
          Top = 34
          Width = 404
          Height = 104
          Color = clWhite
          ColorStep = 32
          ParentBackground = False
          OnMouseMove = FicheAppMouseMove
          object lblRepertoireInstallation: TZoneTexte
            AutoSize = False
            Left = 0
            Top = 4
            Width = 300
            Height = 30
            Alignment = taLeftJustify
            BorderWidth = 6
            BorderStyle = bsSingle
            Color = 16316664
            Caption = ''
          end
          object btnModifierEmplacement: TPersoButton
            Left = 310
            Top = 4
            Width = 94
            Height = 30
            Caption = 'Modifier'
            Appearance.Look = lpbCustom
            Appearance.Opacity = 100
            Appearance.BorderType = btSimple
            Appearance.BorderColor = 13421772
            Appearance.BorderColorHot = 7031808
            Appearance.BorderColorDown = 7031808
            Appearance.Color = clWhite
            Appearance.ColorHot = 16181744
            Appearance.ColorDown = 15524830
            Appearance.CaptionColor = 7031808
            Appearance.CaptionColorHot = 7031808
            Appearance.CaptionColorDown = 7031808
            Appearance.CaptionColorDisable = 12632256
            OnClick = btnModifierEmplacementClick
          end
          object SeparateurConfig: TFond
            Left = 0
            Top = 50
            Width = 404
            Height = 1
            Color = 15000804
            ColorStep = 32
            ParentBackground = False
          end
          object ChoixRaccourci: TPersoCheckLabel
            StateChecked.Font.Color = 4210752
            StateChecked.Font.Height = -13
            StateChecked.Font.Name = 'Calibri'
            StateUnChecked.Font.Color = 4210752
            StateUnChecked.Font.Height = -13
            StateUnChecked.Font.Name = 'Calibri'
            Left = 0
            Top = 64
            Width = 404
            Height = 24
            Checked = True
            StateChecked.Text = 'Cr'#233'er un raccourci sur le bureau pour l'#39'application ZEL Suite'
            StateUnChecked.Text = 'Cr'#233'er un raccourci sur le bureau pour l'#39'application ZEL Suite'
          end
        end
        object FondProgression: TFond
          Left = 28
          Top = 150
          Width = 404
          Height = 80
          Color = clWhite
          ColorStep = 32
          ParentBackground = False
          Visible = False
          OnMouseMove = FicheAppMouseMove
          object LibProgress: TZoneTexte
            AutoSize = False
            Left = 0
            Top = 4
            Width = 404
            Height = 22
            Alignment = taLeftJustify
            Caption = 'Installation en cours ...'
            Transparent = True
          end
          object FondProgressInstall: TFond
            Left = 0
            Top = 32
            Width = 404
            Height = 26
            Color = clWhite
            ColorStep = 32
            ParentBackground = False
            object ProgressInstall: TAdvSmoothProgressBar
              Left = 0
              Top = 0
              Width = 404
              Height = 26
              Align = alClient
              Font.Color = 4210752
              Font.Height = -13
              Font.Name = 'Calibri'
              Font.Style = [fsBold]
              ParentFont = False
              Maximum = 100.000000000000000000
              ValueFormat = '%.0f%%'
            end
          end
        end
      end
      object FondParametres: TFond
        Left = 0
        Top = 90
        Width = 460
        Height = 246
        Align = alClient
        Color = clWhite
        ColorStep = 32
        ParentBackground = False
        Visible = False
        OnMouseMove = FicheAppMouseMove
        object LblParametres: TZoneTexte
          AutoSize = False
          Left = 28
          Top = 8
          Width = 400
          Height = 22
          Alignment = taLeftJustify
          Caption = 'Options avanc'#233'es'
          Font.Color = 7031808
          Font.Height = -15
          Font.Name = 'Calibri'
          Font.Style = [fsBold]
          ParentFont = False
          Transparent = True
        end
        object FondOptions: TFond
          Left = 28
          Top = 34
          Width = 404
          Height = 80
          Color = clWhite
          ColorStep = 32
          ParentBackground = False
          OnMouseMove = FicheAppMouseMove
          object SeparateurOptions: TFond
            Left = 0
            Top = 0
            Width = 404
            Height = 1
            Color = 15000804
            ColorStep = 32
            ParentBackground = False
          end
          object LblProxy: TZoneTexte
            AutoSize = False
            Left = 0
            Top = 20
            Width = 260
            Height = 30
            Alignment = taLeftJustify
            Caption = 'Param'#233'trage du proxy'
            Transparent = True
          end
          object BtnProxy: TPersoButton
            Left = 290
            Top = 18
            Width = 114
            Height = 32
            Hint = 'Param'#233'trer le proxy'
            Caption = 'PROXY'
            ShowHint = True
            Styler = BoutonProxyStyler
            OnClick = BtnProxyClick
          end
        end
      end
      object FondTermine: TFond
        Left = 0
        Top = 90
        Width = 460
        Height = 246
        Align = alClient
        Color = clWhite
        ColorStep = 32
        ParentBackground = False
        Visible = False
        OnMouseMove = FicheAppMouseMove
        object LibTermine: TZoneTexte
          AutoSize = False
          Left = 28
          Top = 8
          Width = 404
          Height = 44
          Alignment = taCenter
          Caption = 'L'#39'assistant a termin'#233' l'#39'installation de ZEL Suite sur votre ordinateur.'
          Font.Color = 7031808
          Font.Height = -15
          Font.Name = 'Calibri'
          Font.Style = [fsBold]
          ParentFont = False
          Transparent = True
          WordWrap = True
        end
        object LibIcone: TZoneTexte
          AutoSize = False
          Left = 28
          Top = 62
          Width = 404
          Height = 40
          Alignment = taCenter
          Caption = 'L'#39'application peut '#234'tre lanc'#233'e '#224' l'#39'aide de l'#39'ic'#244'ne cr'#233#233'e sur le Bureau par l'#39'installation. '
          Transparent = True
          WordWrap = True
        end
        object ChoixExecuter: TPersoCheckLabel
          StateChecked.Font.Color = 4210752
          StateChecked.Font.Height = -13
          StateChecked.Font.Name = 'Calibri'
          StateUnChecked.Font.Color = 4210752
          StateUnChecked.Font.Height = -13
          StateUnChecked.Font.Name = 'Calibri'
          Left = 165
          Top = 118
          Width = 130
          Height = 24
          Checked = True
          StateChecked.Text = 'Ex'#233'cuter ZEL Suite'
          StateUnChecked.Text = 'Ex'#233'cuter ZEL Suite'
        end
        object LibExecuter: TZoneTexte
          AutoSize = False
          Left = 28
          Top = 158
          Width = 404
          Height = 40
          Alignment = taCenter
          Caption = 'Veuillez cliquer sur Terminer pour quitter l'#39'assistant d'#39'installation.'
          Transparent = True
          WordWrap = True
        end
      end
    end
  end
  object BoutonInstallerStyler: TPersoButtonStyler
    Appearance.Look = lpbCustom
    Appearance.Opacity = 100
    Appearance.BorderType = btNone
    Appearance.Color = 7031808
    Appearance.ColorHot = 9397760
    Appearance.ColorDown = 5056512
    Appearance.CaptionColor = clWhite
    Appearance.CaptionColorHot = clWhite
    Appearance.CaptionColorDown = clWhite
    Appearance.CaptionColorDisable = 12632256
    Appearance.CaptionUpperCase = True
  end
  object BoutonProxyStyler: TPersoButtonStyler
    Appearance.Look = lpbCustom
    Appearance.Opacity = 100
    Appearance.BorderType = btSimple
    Appearance.BorderColor = 7031808
    Appearance.BorderColorHot = 7031808
    Appearance.BorderColorDown = 7031808
    Appearance.Color = clWhite
    Appearance.ColorHot = 16181744
    Appearance.ColorDown = 15524830
    Appearance.CaptionColor = 7031808
    Appearance.CaptionColorHot = 7031808
    Appearance.CaptionColorDown = 7031808
  end
  object PngImageListLogoConseil: TPngImageList
    Height = 96
    Width = 96
  end
end
