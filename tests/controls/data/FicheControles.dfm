object FicheControles: TForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Contr'#244'les'
  ClientHeight = 300
  ClientWidth = 420
  Color = clWhite
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'Carlito'
  Font.Style = []
  PixelsPerInch = 96
  TextHeight = 15
  object Styler: TFondStyler
    Color = 16448250
    ColorTo = clWhite
    ColorDirection = fdTopToBottom
    Left = 380
    Top = 8
  end
  object FondPrincipal: TFond
    Left = 0
    Top = 0
    Width = 420
    Height = 300
    Align = alClient
    Color = clBtnFace
    ColorStep = 32
    DoubleBuffered = True
    ParentBackground = False
    Styler = Styler
    TabOrder = 0
    object FondTitre: TFond
      Left = 10
      Top = 10
      Width = 400
      Height = 50
      Color = 7031808
      RoundRadius = 10
      ColorCoinArrondi = clWhite
      AlignCenter = acVert
      TabOrder = 0
      object ZoneTitre: TZoneTexte
        Left = 0
        Top = 8
        Width = 400
        Height = 34
        Alignment = taLeftJustify
        BorderWidth = 10
        Caption = 'Installation de la suite'
        Color = 7031808
        Font.Color = clWhite
        Font.Height = -20
        Font.Name = 'Carlito'
        Font.Style = [fsBold]
        ParentFont = False
        Transparent = True
        BevelKind = bkNone
        BevelOuter = bvNone
      end
    end
    object FondGrille: TFond
      Left = 10
      Top = 70
      Width = 400
      Height = 140
      BorderColor = 10789024
      BorderWidth = 1
      Color = clWhite
      RoundRadius = 6
      ColorCoinArrondi = 16448250
      VirtualGrid.Active = True
      VirtualGrid.RowHeight = 32
      VirtualGrid.RowWhole = False
      VirtualGrid.Margins.Left = 10
      VirtualGrid.Margins.Top = 6
      VirtualGrid.Margins.Right = 10
      VirtualGrid.Margins.Bottom = 6
      VirtualGrid.Cols = <
        item
          Width = 150
          HorzAlign = haLeft
        end
        item
          Width = 200
          HorzAlign = haRight
        end>
      VirtualGrid.Rows = <
        item
          Controls = 'LibelleDossier | ZoneDossier'
        end
        item
          Controls = 'LibelleTaille ; ZoneTaille'
        end
        item
          Controls = 'CocheRaccourci'
          Full = True
        end
        item
          Controls = 'LibelleCache | ZoneCache'
          Visible = False
        end>
      TabOrder = 1
      object LibelleDossier: TZoneTexte
        Left = 12
        Top = 11
        Width = 140
        Height = 22
        Alignment = taLeftJustify
        Caption = 'Dossier'
        Transparent = True
      end
      object ZoneDossier: TZoneTexte
        Left = 182
        Top = 11
        Width = 180
        Height = 22
        Alignment = taRightJustify
        BorderStyle = bsSingle
        Caption = '/opt/suite/'
        Color = clWindow
      end
      object LibelleTaille: TZoneTexte
        Left = 12
        Top = 43
        Width = 140
        Height = 22
        Alignment = taLeftJustify
        Caption = 'Taille'
        Transparent = True
      end
      object ZoneTaille: TZoneTexte
        Left = 182
        Top = 43
        Width = 180
        Height = 22
        Alignment = taRightJustify
        Caption = '1'#160'234'#160'567'
        FormatValue = ',0'
        Transparent = True
      end
      object CocheRaccourci: TPersoCheckLabel
        Left = 12
        Top = 75
        Width = 376
        Height = 22
        StateUnChecked.Text = 'Cr'#233'er un raccourci sur le bureau'
      end
      object LibelleCache: TZoneTexte
        Left = 12
        Top = 107
        Width = 140
        Height = 22
        Caption = 'Cach'#233
      end
      object ZoneCache: TZoneTexte
        Left = 182
        Top = 107
        Width = 180
        Height = 22
        Caption = 'invisible'
      end
    end
    object CocheLancer: TPersoCheckLabel
      Left = 20
      Top = 226
      Width = 260
      Height = 22
      Checked = True
      StateUnChecked.Text = 'Lancer la suite '#224' la fin'
      TabOrder = 2
    end
    object RadioTous: TPersoRadioLabel
      Left = 20
      Top = 256
      Width = 180
      Height = 22
      Checked = True
      StateUnChecked.Text = 'Pour tous'
      TabOrder = 3
    end
    object RadioMoi: TPersoRadioLabel
      Left = 210
      Top = 256
      Width = 180
      Height = 22
      StateUnChecked.Text = 'Pour moi seulement'
      TabOrder = 4
    end
  end
end
