object Holder: ColumnsHolder
  Columns = <
    item
      Header = 'Libell'#233
      DataType = dtText
      ShowFloatDecimal = True
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      EnsureTextWidth = True
    end
    item
      Header = 'Montant'
      DataType = dtCurrency
      ShowFloatDecimal = True
      AutoFit = afContent
      EnsureTextWidth = True
      HeaderFont.Height = -11
      BorderPen.Color = clRed
      BorderPen.Width = 2
      MinWidth = 40
    end
    item
      DataType = dtRate
      ShowRateDecimal = True
      Filter = 'x'
      FilterCaseSensitive = False
      PrintFont.Charset = DEFAULT_CHARSET
      Editor = edComboList
      HorzAlign = haRight
      FooterType = ftSum
      FooterCalcRows = 2305
      Width = 120
      Borders = [cbTop, cbBottom]
      SortStyle = ssNumeric
    end
    item
      ShowFloatDecimal = True
      DataType = dtFloat
      EnsureTextWidth = False
    end>
end
