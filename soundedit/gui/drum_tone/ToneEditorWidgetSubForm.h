#pragma once

// The lower tone panel's form. Its translation fills the stretch-tuning list anew, so
// that a translated form starts on "Direct" again; the generated form only retitles the
// items it has. The generated class is built under another name (see this area's
// CMakeLists.txt) and keeps the form's own translation context.

#include <QCoreApplication>

inline QString toneEditorWidgetSubTr(const char *text, const char *disambiguation)
{
    return QCoreApplication::translate("ToneEditorWidgetSub", text, disambiguation);
}

#include "ui_ToneEditorWidgetSub.h"

class Ui_ToneEditorWidgetSub : public Ui_ToneEditorWidgetSubGenerated
{
public:
    void retranslateUi(QWidget *panel)
    {
        Ui_ToneEditorWidgetSubGenerated::retranslateUi(panel);
        stretchTuning->clear();
        stretchTuning->insertItems(
                0, {toneEditorWidgetSubTr("Direct", nullptr), toneEditorWidgetSubTr("DSP", nullptr)});
    }
};
