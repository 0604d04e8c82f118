object FicheOutils: TForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  ClientHeight = 330
  ClientWidth = 460
  Color = clWhite
  object FondPrincipal: TFond
    Left = 0
    Top = 0
    Width = 460
    Height = 330
    Align = alClient
    Color = clWhite
    ColorStep = 32
    object OutilAide: TPersoToolButton
      Left = 12
      Top = 12
      Width = 120
      Height = 32
      Caption = 'Aide'
      Appearance.Shape = asHexagon
      Appearance.CaptionColor = 3879724
      Appearance.CaptionAlignment = taLeftJustify
      TexteIcone = 'Ai'
    end
    object OutilDisque: TPersoToolButton
      Left = 140
      Top = 12
      Width = 120
      Height = 32
      Caption = 'Disque'
      Enabled = False
      Appearance.Shape = asCircle
      Appearance.CaptionAlignment = taLeftJustify
      TexteIcone = 'Di'
    end
    object ComboVilles: TPersoComboBox
      Left = 12
      Top = 56
      Width = 200
      Height = 23
      Style = csDropDownList
      AutoCompleteCaseSensitive = False
    end
    object EditFichier: TZELFileNameEdit
      Left = 12
      Top = 92
      Width = 260
      Height = 28
      DialogKind = fdOpen
      Filter = 'Fichiers FEC|*.txt;*.csv|Tous|*.*'
    end
    object EditDossier: TZELDirectoryEdit
      Left = 12
      Top = 130
      Width = 260
      Height = 28
      BrowseDialogText = 'S'#233'lectionner le r'#233'pertoire CPTA'
    end
    object Defilement: TFondScroll
      Left = 290
      Top = 56
      Width = 150
      Height = 120
      BorderStyle = bsNone
      Color = 16448250
      EnableMouseWheel = True
      object Contenu: TFond
        Left = 8
        Top = 8
        Width = 120
        Height = 400
        Color = 14848385
        ColorStep = 32
      end
    end
  end
end
