object FicheSelectionUtilisateurCegidOd: TFicheSelectionUtilisateurCegidOd
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Choix d'#39'un utilisateur'
  ClientHeight = 319
  ClientWidth = 300
  Color = clWhite
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'Calibri'
  Font.Style = []
  Position = poOwnerFormCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 15
  object Label9: TLabel
    AlignWithMargins = True
    Left = 3
    Top = 3
    Width = 294
    Height = 30
    Align = alTop
    Alignment = taCenter
    AutoSize = False
    Caption = 'S'#233'lectionnez un utilisateur pour acc'#233'der a sa liste de dossiers'
    WordWrap = True
  end
  object Tableau: TTableauSaisie
    Left = 0
    Top = 36
    Width = 300
    Height = 246
    Align = alClient
    TabOrder = 0
    Look = glPerso
    OnDblClick = TableauDblClick
  end
  object FondBouton: TFond
    Left = 0
    Top = 282
    Width = 300
    Height = 37
    Align = alBottom
    AlignCenter = True
    Color = 16053490
    TabOrder = 1
    object Fond2: TFond
      Left = 52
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
