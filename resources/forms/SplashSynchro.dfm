object FicheSplashSynchro: TFicheSplashSynchro
  Left = 0
  Top = 0
  BorderIcons = []
  Caption = 'R'#233'cup'#233'ration en cours ...'
  ClientHeight = 208
  ClientWidth = 410
  Color = clWhite
  Cursor = crHourGlass
  Position = poMainFormCenter
  OnCreate = FormCreate
  OnShow = FormShow
  object PopupTitleBar: TZELPopupTitleBar
    Left = 0
    Top = 0
    Width = 410
    Height = 40
    Align = alTop
    BorderIcons = []
    TitleHeight = 40
    TitleFontSize = 13
  end
  object ImageSplashWeb: TImage
    Left = 0
    Top = 40
    Width = 300
    Height = 150
    Hint = 'Synchronisation en cours'
    Center = True
    AnimationResource = 'SplashWeb'
    Visible = False
  end
  object FondSplashCompose: TFond
    Left = 0
    Top = 40
    Width = 410
    Height = 168
    Color = clWhite
    ColorStep = 32
    ParentBackground = False
    object ImageSplash1: TImage
      Left = 20
      Top = 20
      Width = 90
      Height = 110
      Center = True
      Proportional = True
      Stretch = True
    end
    object ImageSplashEnvoi: TImage
      Left = 130
      Top = 0
      Width = 150
      Height = 150
      Center = True
      AnimationResource = 'SplashEnvoi'
      Visible = False
    end
    object ImageSplashGeneration: TImage
      Left = 130
      Top = 0
      Width = 150
      Height = 150
      Center = True
      AnimationResource = 'SplashGeneration'
      Visible = False
    end
    object ImageSplashRecuperation: TImage
      Left = 130
      Top = 0
      Width = 150
      Height = 150
      Center = True
      AnimationResource = 'SplashRecuperation'
    end
    object ImageSplash2: TImage
      Left = 300
      Top = 20
      Width = 90
      Height = 110
      Center = True
      Proportional = True
      Stretch = True
    end
  end
  object BtnAnnulationProcess: TZELButton
    Left = 155
    Top = 200
    Width = 100
    Height = 32
    Caption = 'Annuler'
    Appearance.Look = blGhost
    Visible = False
    OnClick = BtnAnnulationProcessClick
  end
  object SvgImageDest: TSVGIconImageList
    SVGIconItems = <
      item
        IconName = 'data-storage-network'
      end
      item
        IconName = 'export-pdf'
      end
      item
        IconName = 'orvane'
      end>
  end
end
