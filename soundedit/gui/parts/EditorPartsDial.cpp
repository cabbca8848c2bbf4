/*
 * Keeps one raw integer per knob and converts it to and from parameter texts, the printed number
 * and typed input. A valueChanged() signal feeds emitPsDataChangeRequired() and, in
 * EditorPartsDial2, also onDialValueChanged(), which keeps the line edit in step. The display
 * offset is subtracted for showing and added back when typed text is read; MasterTuneDial replaces
 * both conversions with its own in tenths. The virtual getDisplayString() and setLineEditText()
 * are where such a variant hooks in.
 */
#include "EditorPartsDial.h"
#include "SimpleFaderLineEdit.h"

#include "ParameterAttrib.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWheelEvent>

namespace nuv::velk::gui {

EditorPartsDial::EditorPartsDial(QWidget *parent)
    : UpDownDial(parent)
{
    if (QStyle *style = QStyleFactory::create(QStringLiteral("fusion"))) {
        // QWidget::setStyle() does not take ownership, so the style is parented to the dial and is
        // deleted with it.
        style->setParent(this);
        setStyle(style);
    }
    setFocusPolicy(Qt::StrongFocus);
    connect(this, SIGNAL(valueChanged(int)), this, SLOT(emitPsDataChangeRequired(int)));
}

void EditorPartsDial::setMoveRange(int range)
{
    m_moveRange = range;
    // The step depends on the value range as well, so it is recomputed here and again in
    // setupByPsAttribute(). For values 0 to 127 and a move range of 256 it is about 0.5.
    updateMoveRange();
}

void EditorPartsDial::updateMoveRange()
{
    // A move range of 0 or less counts as one pixel rather than an endless step.
    setMoveStep(double(maximum() - minimum()) / qMax(m_moveRange, 1));
}

void EditorPartsDial::emitPsDataChangeRequired(const QString &text)
{
    Q_EMIT psDataChangeRequired(text);
    // Comes after the signal, so directly connected receivers run while the former last value is
    // still in place.
    setLastValue(text);
}

void EditorPartsDial::emitPsDataChangeRequired(int value)
{
    emitPsDataChangeRequired(QString::number(value));
}

void EditorPartsDial::focusInEvent(QFocusEvent *event)
{
    UpDownDial::focusInEvent(event);
    // The face colour depends on the focus, so gaining or losing it needs a repaint.
    update();
}

void EditorPartsDial::focusOutEvent(QFocusEvent *event)
{
    UpDownDial::focusOutEvent(event);
    update();
}

void EditorPartsDial::wheelEvent(QWheelEvent *event)
{
    // Qt::StrongFocus covers tab and click but not the wheel, so the focus is taken by hand.
    setFocus(Qt::OtherFocusReason);
    UpDownDial::wheelEvent(event);
}

int EditorPartsDial::arcAngle(int value) const
{
    const long long range = static_cast<long long>(maximum()) - minimum();
    if (range <= 0)
        return 0;
    // Negative angles run clockwise in QPainterPath. Without adjustment the full sweep is 300
    // degrees: in a range of 0 to 127, value 64 gives 64 * -300 / 127, cut to -151. The 64-bit
    // type keeps the product from overflowing for wide ranges.
    const long long span = -300 - m_arcAdjustment;
    return static_cast<int>((static_cast<long long>(value) - minimum()) * span / range);
}

void EditorPartsDial::paintEvent(QPaintEvent *)
{
    QColor arc, arcBelowOffset, face, faceWithFocus;
    if (isEnabled()) {
        arc = QColor(51, 255, 0);
        arcBelowOffset = QColor(237, 0, 126);
        face = QColor(32, 32, 48);
        faceWithFocus = QColor(0, 0, 102);
    } else {
        arc = QColor(Qt::darkCyan);
        arcBelowOffset = QColor(Qt::darkMagenta);
        face = QColor(204, 204, 204);
        faceWithFocus = QColor(Qt::darkYellow);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen outline(QColor(102, 102, 102), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    outline.setCosmetic(true);
    painter.setPen(outline);

    const int offsetAngle = arcAngle(m_displayOffset);
    const int valueAngle = arcAngle(value());
    QPainterPath pie;
    pie.moveTo(width() / 2.0, height() / 2.0);
    // Qt measures from three o'clock, so -120 is the seven o'clock position where the minimum
    // lies. In a range of 0 to 127 with offset 64, value 100 starts at -271, close to twelve
    // o'clock, and sweeps -85 clockwise; value 32 sweeps 76 the other way.
    pie.arcTo(QRectF(2, 2, width() - 4, height() - 4), -120 - m_arcAdjustment + offsetAngle,
              valueAngle - offsetAngle);
    pie.closeSubpath();
    painter.setBrush(value() < m_displayOffset ? arcBelowOffset : arc);
    painter.drawPath(pie);

    painter.setBrush(hasFocus() ? faceWithFocus : face);
    // The face covers the middle of the pie and leaves a rim about 3 pixels wide as the visible
    // arc.
    painter.drawEllipse(QRect(QPoint(5, 5), QPoint(width() - 6, height() - 6)));
}

void EditorPartsDial::setValueFromString(const QString &text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    // Text that is not an integer falls back to the default value instead of keeping the current
    // one.
    setValue(ok ? number : m_defaultValue);
}

void EditorPartsDial::setValueWithForceSignal(const QVariant &value)
{
    const int before = this->value();
    switch (static_cast<int>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
        setValue(value.toInt());
        break;
    case QMetaType::QString:
        setValueFromString(value.toString());
        break;
    default:
        break;
    }
    // setValue() sends no signal when nothing changes, for example when 200 is clamped to a
    // maximum of 127 that is already set, so the signal is sent here.
    if (this->value() == before)
        Q_EMIT valueChanged(before);
}

QString EditorPartsDial::getWidgetValueAsString()
{
    return QString::number(value());
}

void EditorPartsDial::setupByPsAttribute(const nuv::lodge::sysex::PS::ParameterAttrib &attrib)
{
    // The range comes first, because setValue() clamps to the range in force.
    setRange(static_cast<int>(attrib.minimum), static_cast<int>(attrib.maximum));
    setValue(static_cast<int>(attrib.defaultValue));
    m_displayOffset = static_cast<int>(attrib.displayOffset);
    m_defaultValue = static_cast<int>(attrib.defaultValue);
    updateMoveRange();
}

int EditorPartsDial::getValueDiff(const QString &oldValue, const QString &newValue)
{
    return getValueDiffForSlider(oldValue, newValue);
}

QString EditorPartsDial::addDiffValue(const QString &value, int diff)
{
    return addDiffValueForSlider(value, diff, minimum(), maximum());
}

EditorPartsDial2::EditorPartsDial2(QWidget *parent)
    : EditorPartsDial(parent)
    , m_lineEdit(new SimpleFaderLineEdit(nullptr))
    , m_hideTimer(new QTimer(this))
{
    // A popup is a window of its own, so the line edit has no parent and the destructor must
    // delete it.
    m_lineEdit->setWindowFlags(Qt::Popup);
    m_lineEdit->installEventFilter(this);
    m_hideTimer->setInterval(HideInterval);
    connect(m_hideTimer, SIGNAL(timeout()), this, SLOT(hideLineEdit()));
    connect(this, SIGNAL(sliderPressed()), this, SLOT(onSliderPressed()));
    connect(this, SIGNAL(sliderReleased()), this, SLOT(onSliderReleased()));
    connect(this, SIGNAL(valueChanged(int)), this, SLOT(onDialValueChanged(int)));
    connect(m_lineEdit, SIGNAL(editingFinished()), this, SLOT(onLineEditEditingFinished()));
    connect(m_lineEdit, SIGNAL(keyPressed(int)), this, SLOT(onLineEditKeyPressed(int)));
    // Fills in the text for the initial value. A virtual call made here does not reach a derived
    // class yet.
    onDialValueChanged(value());
}

EditorPartsDial2::~EditorPartsDial2()
{
    delete m_lineEdit;
}

void EditorPartsDial2::setViewMode(bool on)
{
    // Set before the call below, because hideLineEdit() does nothing while the edit is pinned.
    m_pinned = on;
    if (on)
        showLineEdit();
    else
        hideLineEdit();
}

void EditorPartsDial2::setLineEditText(const QString &text)
{
    m_lineEdit->setText(text);
}

QString EditorPartsDial2::getDisplayString(int value)
{
    return QString::number(value - m_displayOffset);
}

void EditorPartsDial2::performSliderPress()
{
    // Pressing the knob down runs onSliderPressed() through sliderPressed().
    if (isSliderDown())
        onSliderPressed();
    else
        setSliderDown(true);
}

void EditorPartsDial2::performSliderRelease()
{
    if (isSliderDown())
        setSliderDown(false);
    else
        onSliderReleased();
}

void EditorPartsDial2::onDialValueChanged(int value)
{
    setLineEditText(QString::number(value - m_displayOffset));
}

void EditorPartsDial2::onLineEditEditingFinished()
{
    bool ok = false;
    const int number = m_lineEdit->text().toInt(&ok);
    // Reverses the subtraction made for display: with offset 64, typing -10 sets 54. Text that
    // does not parse leaves the value alone.
    if (ok)
        setValue(number + m_displayOffset);
    hideLineEdit();
}

void EditorPartsDial2::hideLineEdit()
{
    if (!m_pinned)
        m_lineEdit->hide();
}

void EditorPartsDial2::onLineEditKeyPressed(int key)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
        // An empty text holds no number, so onLineEditEditingFinished() then just hides the edit
        // and the value stays.
        m_lineEdit->clear();
        m_lineEdit->clearFocus();
        break;
    case Qt::Key_Up:
        setValue(value() + 1);
        break;
    case Qt::Key_Down:
        setValue(value() - 1);
        break;
    default:
        break;
    }
}

void EditorPartsDial2::showLineEdit()
{
    m_lineEdit->resize(width(), m_lineEdit->sizeHint().height());
    // Centres the edit on the knob: a height of 20 on a knob 40 high gives y = 10. A window is
    // placed in screen coordinates, hence mapToGlobal().
    const QPoint corner((width() - m_lineEdit->width()) / 2, (height() - m_lineEdit->height()) / 2);
    m_lineEdit->move(mapToGlobal(corner));
    onDialValueChanged(value());
    // A hidden dial does not bring up its edit.
    m_lineEdit->setVisible(isVisible());
}

void EditorPartsDial2::setAppendixContextMenu()
{
    QAction *show = contextMenu()->addAction(QStringLiteral("Show Input Box"));
    connect(show, SIGNAL(triggered()), this, SLOT(showLineEdit()));
}

bool EditorPartsDial2::undoBufferAppendable()
{
    return checkUndoBufferAppendable();
}

QString EditorPartsDial2::getPreviousPsValue()
{
    // If a start value is held, it takes the place of the usual previous value, so a drag from 10
    // over 12 to 13 can be undone to 10 in one step.
    if (undoBufferAppendable() && hasStartValue())
        return takeStartValue();
    return EditorPartsMixin::getPreviousPsValue();
}

void EditorPartsDial2::onSliderPressed()
{
    updateSliderStartValue();
    updateSynchronizedSlidersStartValue();
}

void EditorPartsDial2::onSliderReleased()
{
    // Announces the final value once more after a drag that ended elsewhere than it began; a plain
    // click sends nothing here.
    if (isChangedFromStartValue())
        Q_EMIT valueChanged(value());
}

void EditorPartsDial2::mousePressEvent(QMouseEvent *event)
{
    EditorPartsDial::mousePressEvent(event);
    m_hideTimer->stop();
}

void EditorPartsDial2::mouseReleaseEvent(QMouseEvent *event)
{
    EditorPartsDial::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        m_lineEdit->setFocus(Qt::OtherFocusReason);
    else
        hideLineEdit();
}

void EditorPartsDial2::wheelEvent(QWheelEvent *event)
{
    EditorPartsDial::wheelEvent(event);
    // Every wheel event restarts the timer, so the edit stays until HideInterval has passed since
    // the last one.
    m_hideTimer->start();
}

void EditorPartsDial2::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return)
        showLineEdit();
    else
        EditorPartsDial::keyPressEvent(event);
}

void EditorPartsDial2::paintEvent(QPaintEvent *event)
{
    EditorPartsDial::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, getDisplayString(value()));
}

bool EditorPartsDial2::eventFilter(QObject *watched, QEvent *event)
{
    // A popup also receives presses outside its own area. Such a press closes the edit and is
    // consumed, so the edit does not handle it.
    if (watched == m_lineEdit && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (!m_lineEdit->rect().contains(press->pos())) {
            hideLineEdit();
            return true;
        }
    }
    return EditorPartsDial::eventFilter(watched, event);
}

namespace {
int masterTuneZero()
{
    using namespace nuv::lodge::sysex;
    constexpr unsigned int SpecSettingTune = 3;
    // Chosen so that a value equal to the display offset yields 4400 tenths, which is shown as
    // 440.0.
    return static_cast<int>(PsGetParameterAttrib(PS::SPEC, SpecSettingTune).displayOffset) - 4400;
}
} // namespace

MasterTuneDial::MasterTuneDial(QWidget *parent)
    : EditorPartsDial2(parent)
    , m_tuneZero(masterTuneZero())
{
    // The base constructor could only run its own setLineEditText(), so the text is written again
    // now that m_tuneZero is set.
    onDialValueChanged(value());
}

QString MasterTuneDial::getDisplayString(int value)
{
    // A value 4415 above the zero is split into 441 and 5 and shown as "441.5".
    const int tenths = value - m_tuneZero;
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

void MasterTuneDial::setLineEditText(const QString &)
{
    // The text passed in is ignored, because it was made with the display offset instead of the
    // tune zero.
    m_lineEdit->setText(getDisplayString(this->value()));
}

void MasterTuneDial::onLineEditEditingFinished()
{
    bool ok = false;
    const double hertz = m_lineEdit->text().toDouble(&ok);
    // Typing 441.5 gives 4415 plus the tune zero. Rounding matters, since a product just under a
    // whole number would otherwise lose a tenth.
    if (ok)
        setValue(qRound(hertz * 10) + m_tuneZero);
    hideLineEdit();
}

} // namespace nuv::velk::gui
