object FrameTypeImport: TFrameTypeImport
  Left = 0
  Top = 0
  Width = 508
  Height = 80
  TabOrder = 0
  object lblChoixImport: TLabel
    Left = 24
    Top = 8
    Caption = 'Choisissez votre type d''import :'
  end
  object rdImporterFec: TZELRadioLabel
    Left = 24
    Top = 32
    Width = 180
    Height = 24
    StateChecked.Text = 'Importer un FEC'
    StateUnChecked.Text = 'Importer un FEC'
    TabOrder = 0
  end
  object rdImporterBalance: TZELRadioLabel
    Left = 220
    Top = 32
    Width = 200
    Height = 24
    StateChecked.Text = 'Importer une Balance'
    StateUnChecked.Text = 'Importer une Balance'
    TabOrder = 1
  end
  object ImgViaOrvane: TImage
    Left = 440
    Top = 8
    Width = 40
    Height = 20
    Visible = False
  end
  object lblIdentifiantsRequis: TLabel
    Left = 440
    Top = 32
    Caption = 'Identifiants'
    Visible = False
  end
end
