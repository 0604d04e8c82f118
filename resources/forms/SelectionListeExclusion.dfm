object FicheSelectionListeExclusion: TFicheSelectionListeExclusion
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'S'#233'lection des dossiers '#224' exclure'
  ClientHeight = 350
  ClientWidth = 402
  Color = clWhite
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'Calibri'
  Font.Style = []
  KeyPreview = True
  Position = poOwnerFormCenter
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 15
  object BarreOutil: TFond
    Left = 0
    Top = 0
    Width = 402
    Height = 37
    Align = alTop
    Color = 16053490
    TabOrder = 0
    object LblCritereRecherche: TLabel
      Left = 8
      Top = 11
      Width = 52
      Height = 15
      Caption = 'Recherche'
    end
    object CritereRecherche: TPersoEdit
      Left = 70
      Top = 7
      Width = 160
      Height = 23
      TabOrder = 0
      CheckInput = ciNone
      OnChange = CritereRechercheChange
      OnKeyPress = CritereRechercheKeyPress
    end
    object Ajouter: TPersoButton
      Left = 236
      Top = 4
      Width = 29
      Height = 29
      Hint = 'Ajouter une ligne'
      Caption = '+'
      ParentShowHint = False
      ShowHint = True
      Visible = False
      Appearance.BorderColor = 15263976
      Appearance.CaptionColor = 8684415
      Appearance.CaptionColorHot = 3351444
      Appearance.CaptionColorDown = 5194467
      Appearance.Color = 16053490
      OnClick = AjouterClick
    end
    object Supprimer: TPersoButton
      Left = 268
      Top = 4
      Width = 29
      Height = 29
      Hint = 'Supprimer la ligne'
      Caption = '-'
      ParentShowHint = False
      ShowHint = True
      Visible = False
      Appearance.BorderColor = 15263976
      Appearance.CaptionColor = 8684415
      Appearance.CaptionColorHot = 3351444
      Appearance.CaptionColorDown = 5194467
      Appearance.Color = 16053490
      OnClick = SupprimerClick
    end
    object BoutonChangementSite: TPersoButton
      Left = 300
      Top = 4
      Width = 98
      Height = 29
      Anchors = [akTop, akRight]
      Caption = 'Se Reconnecter'
      ParentShowHint = False
      ShowHint = True
      Appearance.BorderColor = 15263976
      Appearance.CaptionColor = 8684415
      Appearance.CaptionColorHot = 3351444
      Appearance.CaptionColorDown = 5194467
      Appearance.Color = 16053490
      OnClick = BoutonChangementSiteClick
    end
  end
  object Tableau: TTableauSaisie
    Left = 0
    Top = 37
    Width = 402
    Height = 276
    Align = alClient
    TabOrder = 1
    Look = glPerso
    OnClick = TableauClick
    OnDblClick = TableauDblClick
  end
  object FondBouton: TFond
    Left = 0
    Top = 313
    Width = 402
    Height = 37
    Align = alBottom
    AlignCenter = True
    Color = 16053490
    TabOrder = 2
    object Fond2: TFond
      Left = 103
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
        Caption = 'VALIDER'
        ModalResult = 1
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
        Caption = 'ANNULER'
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
