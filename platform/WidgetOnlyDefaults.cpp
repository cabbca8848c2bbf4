#include "WidgetOnlyDefaults.h"

#include <QByteArray>
#include <QtGlobal>

namespace nuv::platform {

namespace {
void setUnlessSet(const char *name, const char *value)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, QByteArray(value));
}
} // namespace

void applyWidgetOnlyDefaults()
{
    setUnlessSet("QT_XCB_GL_INTEGRATION", "none");
    // The player's video outputs; sound goes its own way and is not affected.
    setUnlessSet("QT_GSTREAMER_WINDOW_VIDEOSINK", "fakesink");
    setUnlessSet("QT_GSTREAMER_WIDGET_VIDEOSINK", "fakesink");
}

} // namespace nuv::platform
