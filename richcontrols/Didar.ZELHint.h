#pragma once
// Rich-content hints. A control answering CM_HINTSHOW fills its THintWindowData with a
// content, names TZELHintWindow as the window class of that one hint and hands the record
// as the hint data; the hint manager then has the window measure and paint it. Without
// data the window is an ordinary text hint.
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.Utils.Svg.h"

#include <memory>

// What a control keeps for its rich hint; the content goes with the record.
struct THintWindowData {
    const TSVGIconImageCollection *Images = nullptr; // not owned
    std::unique_ptr<TRichContent> Content;

    // Frees the former content and returns a new, empty one for the caller to fill.
    TRichContent &Reset(const TSVGIconImageCollection *aImageList);
};

class TZELHintWindow : public vcl::THintWindow {
public:
    explicit TZELHintWindow(rtl::TComponent *aOwner = nullptr);

    // Borrowed from the hint data of the hint shown, null for a text hint.
    TRichContent *Content() const { return pContent; }

    // aData, when given, points to a THintWindowData. A content is measured against the
    // screen's width; without one the text hint's own size, at least 40 x 20 scaled.
    vcl::TRect CalcHintRect(int maxWidth, const QString &aHint, void *aData) override;

    // The window class to put in THintInfo::HintWindowClass.
    static vcl::THintWindow *Make() { return new TZELHintWindow(nullptr); }

protected:
    void Paint() override;

private:
    TRichContent *pContent = nullptr;
    const TSVGIconImageCollection *pImages = nullptr;
};
