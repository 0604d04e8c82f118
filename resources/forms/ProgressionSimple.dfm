object FicheProgressionSimple: TFicheProgressionSimple
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Installation de ZEL Suite'
  ClientHeight = 143
  ClientWidth = 462
  Color = 7031808
  Font.Color = 4210752
  Font.Height = -13
  Font.Name = 'Calibri'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 15
  object FondImageZEL: TFondImage
    Left = 0
    Top = 0
    Width = 462
    Height = 143
    Align = alClient
    Color = 7031808
    ColorStep = 32
    ParentBackground = False
    Picture = 'FondInstallZEL_SVG'
    PictureAlign = paStretched
    OnMouseMove = FormMouseMove
    object FondVoletGauche: TFond
      Left = 0
      Top = 0
      Width = 48
      Height = 143
      Align = alLeft
      Color = 7031808
      ColorStep = 32
      Opacite = 0
      OnMouseMove = FormMouseMove
      object LogoZEL: TImage
        Left = 6
        Top = 8
        Width = 36
        Height = 36
        Cursor = crHandPoint
        Hint = 'ZEL Suite'
        Picture = 'LogoApplication_SVG'
        Proportional = True
        Stretch = True
        OnClick = LogoZELClick
      end
    end
    object FondLogiciel: TFond
      Left = 48
      Top = 0
      Width = 414
      Height = 143
      Align = alClient
      Color = 7031808
      ColorStep = 32
      Opacite = 0
      OnMouseMove = FormMouseMove
      object FondTitre: TFond
        Left = 0
        Top = 0
        Width = 414
        Height = 56
        Align = alTop
        Color = 7031808
        ColorStep = 32
        Opacite = 0
        OnMouseMove = FormMouseMove
        object LblNomLogiciel: TZoneTexte
          AutoSize = False
          Left = 16
          Top = 12
          Width = 380
          Height = 36
          Alignment = taLeftJustify
          Caption = 'Installation de ZEL Suite '
          Font.Color = clWhite
          Font.Height = -24
          Font.Name = 'Calibri'
          Font.Style = [fsBold]
          ParentFont = False
          Transparent = True
        end
      end
      object FondProgression: TFond
        Left = 0
        Top = 56
        Width = 414
        Height = 87
        Align = alClient
        Color = 7031808
        ColorStep = 32
        Opacite = 0
        OnMouseMove = FormMouseMove
        object SeparateurProgression: TFond
          Left = 16
          Top = 0
          Width = 382
          Height = 1
          Color = 11904649
          ColorStep = 32
          ParentBackground = False
        end
        object LibProgress: TZoneTexte
          AutoSize = False
          Left = 16
          Top = 10
          Width = 382
          Height = 22
          Alignment = taLeftJustify
          Caption = 'Installation en cours ...'
          Font.Color = clWhite
          Font.Height = -13
          Font.Name = 'Calibri'
          Font.Style = []
          ParentFont = False
          Transparent = True
        end
        object FondProgressInstall: TFond
          Left = 16
          Top = 40
          Width = 382
          Height = 24
          Color = 7031808
          ColorStep = 32
          Opacite = 0
          object ProgressInstall: TAdvSmoothProgressBar
            Left = 0
            Top = 0
            Width = 382
            Height = 24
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
  end
end
