// The tone builder's generated form is compiled here once, so that its header is made
// with the area and the area's users (the window, tests, the harness) can include it.
#include "ui_ToneEditorWidgetForPublish.h"

static_assert(sizeof(Ui_ToneEditorWidgetForPublish) > 0, "form record");
