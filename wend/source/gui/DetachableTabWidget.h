#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTabWidget>

class QLabel;
class QLayout;

namespace nuv {
namespace lodge {
namespace gui {

// The window that holds a torn-off tab page; closing it gives the page back.
class DetachableWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DetachableWindow(QWidget *parent = nullptr);

    void setup(QLayout *layout, QWidget *page, const QString &hostStyleSheet = QString());

Q_SIGNALS:
    void closing(QLayout *layout, QWidget *page);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLayout *m_layout = nullptr;
    QPointer<QWidget> m_page;
};

// A tab widget whose pages can be torn off into windows of their own and put back.
class DetachableTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit DetachableTabWidget(QWidget *parent = nullptr);
    ~DetachableTabWidget() override;

    void detachTab(int index, bool show);
    void setDetachedWindowTitle(QWidget *page, const QString &title);
    QWidget *getWidget(int index) const;
    bool isDetached(int index) const { return m_windows.contains(widget(index)); }
    // The key a tab's saved state goes under: the widget's "ID" and the page's name, which
    // stays when the title changes (a tone type titles one page in two ways); a page
    // without a name goes by its title.
    QString settingsKey(int index) const;
    // The key that state went under before: the widget's "ID" and the title as shown.
    QString titleSettingsKey(int index) const;
    // The keys of named pages it has held and holds no more (an owner took them out):
    // such a page has no window, whatever it had when its state was last saved.
    QStringList removedPageKeys() const;
    void closeAllDetachedWindows();
    // Rules the pages take from an ancestor rather than from this widget's own sheet;
    // a torn-off page carries them into its window.
    void setPageStyleSheet(const QString &sheet) { m_pageStyleSheet = sheet; }

    // Every tab widget constructed, in order; the main window saves and restores them.
    static QList<DetachableTabWidget *> s_allList;

Q_SIGNALS:
    // Before a page's layout goes to its window: an owner still holding the page's
    // controls elsewhere gives them back.
    void aboutToDetach(QWidget *page);
    // The page's controls are in their window now: an owner that locks or blocks its
    // windows takes this one too.
    void detached(QWidget *page, QWidget *window);

public Q_SLOTS:
    void setDetachedWindowVisibles(bool visible);
    void onPopupMenuRequested(QPoint pos);
    void restoreTab(QLayout *layout, QWidget *page);

protected:
    void tabInserted(int index) override;

private:
    static void bringForward(QWidget *window);
    QString pageKey(const QWidget *page) const;

    QHash<QWidget *, QString> m_titles;
    QList<QPointer<QWidget>> m_hosted;
    // By page: a tab inserted or removed before it moves the page to another index.
    QHash<QWidget *, DetachableWindow *> m_windows;
    QString m_pageStyleSheet;
    QHash<DetachableWindow *, QLabel *> m_labels;
    // Every window made, closed ones too until their deferred delete: none outlives this.
    QList<QPointer<DetachableWindow>> m_made;
};

} // namespace gui
} // namespace lodge
} // namespace nuv
