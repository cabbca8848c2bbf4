#include "DetachableTabWidget.h"

#include "KeyboardInfo.h"

#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>

#include <utility>

namespace nuv {
namespace lodge {
namespace gui {

using data::KeyboardInfo;

QList<DetachableTabWidget *> DetachableTabWidget::s_allList;

DetachableWindow::DetachableWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{ }

void DetachableWindow::setup(QLayout *layout, QWidget *page, const QString &hostStyleSheet)
{
    m_layout = layout;
    m_page = page;
    if (!layout)
        return;
    // Installing the layout moves it, and every control it manages, to this window.
    setLayout(layout);
    // One sheet, set once: a second one would not reach controls polished before.
    QString sheet = KeyboardInfo::sm_nowKeyboard
            ? KeyboardInfo::sm_nowKeyboard->panelStyleSheet(QStringLiteral("QGroupBox"))
            : QString();
    if (!hostStyleSheet.isEmpty())
        sheet += QLatin1Char('\n') + hostStyleSheet;
    if (!sheet.isEmpty())
        setStyleSheet(sheet);
}

void DetachableWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closing(m_layout, m_page);
    QWidget::closeEvent(event);
}

DetachableTabWidget::DetachableTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), SIGNAL(customContextMenuRequested(QPoint)), this,
            SLOT(onPopupMenuRequested(QPoint)));
    // A detached tab shows only "Detached.": choosing it brings its window forward.
    connect(this, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (DetachableWindow *window = m_windows.value(widget(index)))
            bringForward(window);
    });
    s_allList.append(this);
}

DetachableTabWidget::~DetachableTabWidget()
{
    // Parentless, the windows would outlive the tabs: they go now with their controls,
    // closed ones too (a quit's last loop may never run their deferred delete). Nothing is
    // moved back: the owner's window may be ending, its focus chain already gone.
    for (const QPointer<DetachableWindow> &window : std::exchange(m_made, {}))
        delete window.data();
    // The list outlives every window: a later main window walks it at start-up.
    s_allList.removeAll(this);
}

void DetachableTabWidget::onPopupMenuRequested(QPoint pos)
{
    // Shown, not waited for: the page the menu was opened on is detached when chosen,
    // wherever its tab is then, and nothing if it has gone.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *detach = menu->addAction(QStringLiteral("Detach"));
    const int index = tabBar()->tabAt(pos);
    if (isDetached(index))
        detach->setEnabled(false);
    const QPointer<QWidget> page = widget(index);
    connect(detach, &QAction::triggered, this, [this, page] {
        if (page && indexOf(page) >= 0)
            detachTab(indexOf(page), true);
    });
    menu->popup(QCursor::pos());
}

void DetachableTabWidget::detachTab(int index, bool show)
{
    if (isDetached(index))
        return;
    QWidget *page = widget(index);
    if (!page)
        return;
    Q_EMIT aboutToDetach(page);
    auto *window = new DetachableWindow(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(m_titles.value(page, tabText(index)));
    // The tab widget's own rules style the controls it hosts; they go with them.
    window->setup(page->layout(), page,
                  m_pageStyleSheet.isEmpty() ? styleSheet() : m_pageStyleSheet);
    connect(window, &DetachableWindow::closing, this, &DetachableTabWidget::restoreTab);

    auto *placeholder = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("Detached."), page);
    placeholder->addWidget(label);
    placeholder->addItem(new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Expanding));

    m_windows.insert(page, window);
    m_made.removeAll(nullptr);
    m_made << window;
    m_labels.insert(window, label);
    window->setMinimumSize(minimumSizeHint() + QSize(120, 120));
    Q_EMIT detached(page, window);
    window->setVisible(show);
}

void DetachableTabWidget::restoreTab(QLayout *layout, QWidget *page)
{
    DetachableWindow *window = m_windows.take(page);
    if (QLabel *label = m_labels.take(window))
        delete label;
    if (!page)
        return;
    delete page->layout();
    // Taken from the window, which is about to go.
    if (layout)
        page->setLayout(layout);
}

QString DetachableTabWidget::settingsKey(int index) const
{
    const QWidget *page = widget(index);
    if (!page || page->objectName().isEmpty())
        return titleSettingsKey(index);
    return pageKey(page);
}

QString DetachableTabWidget::pageKey(const QWidget *page) const
{
    return property("ID").toString() + QLatin1Char('-') + page->objectName();
}

void DetachableTabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    if (QWidget *page = widget(index); !m_hosted.contains(page))
        m_hosted.append(page);
}

QStringList DetachableTabWidget::removedPageKeys() const
{
    QStringList keys;
    for (const QPointer<QWidget> &page : m_hosted)
        if (page && indexOf(page) < 0 && !page->objectName().isEmpty())
            keys << pageKey(page);
    return keys;
}

QString DetachableTabWidget::titleSettingsKey(int index) const
{
    return property("ID").toString() + QLatin1Char('-') + tabText(index);
}

void DetachableTabWidget::setDetachedWindowTitle(QWidget *page, const QString &title)
{
    m_titles.insert(page, title);
}

QWidget *DetachableTabWidget::getWidget(int index) const
{
    if (DetachableWindow *window = m_windows.value(widget(index)))
        return window;
    return widget(index);
}

void DetachableTabWidget::setDetachedWindowVisibles(bool visible)
{
    for (DetachableWindow *window : qAsConst(m_windows)) {
        window->setVisible(visible);
        // A window manager may place a window mapped while another has the focus below it.
        if (visible)
            window->raise();
    }
}

void DetachableTabWidget::bringForward(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void DetachableTabWidget::closeAllDetachedWindows()
{
    const QList<DetachableWindow *> windows = m_windows.values();
    for (DetachableWindow *window : windows)
        window->close();
}

} // namespace gui
} // namespace lodge
} // namespace nuv
