#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPainter;

namespace nuv::velk::data {
class PsDataContainer;
}

namespace nuv::velk::gui {

class ExtTblEditorWidget;
class TableEditorWidget;

// Samples the Bezier curve of the first degree + 1 points (sorted by cmp) at x = step,
// 2 step, ... (step = count / 128) and reads the heights off by linear interpolation
// between the 101 curve samples t = 0, 0.01, ..., 1. Ends early where the curve no longer
// reaches the next x.
QList<QPoint> bezierInterpolation(QList<QPoint> points, int height, int degree, int count);
// Ascending x; for equal x the lower point (larger y) first.
bool cmp(QPoint a, QPoint b);

// What the extended-table and table graphs share: nodes placed and dragged with the
// mouse, a Bezier curve through them sampled into one point per table value, handed to
// the owning page, which writes the table.
class CurveTableGraph : public QWidget
{
    Q_OBJECT
public:
    explicit CurveTableGraph(QWidget *parent);

    // Computes the curve and hands it to the page; with fewer than n + 1 nodes nothing is
    // computed or written and the current curve comes back.
    QList<QPoint> setPoints(QList<QPoint> nodes);
    void executePoints();
    void straightPoints();
    void renewNodePoint();
    void setEditNodePoint(QPoint point, int index);
    QPoint getEditNodePoint(int index) const;
    int getPoints(int index) const;
    void clearPoints();
    void clearAllPoints();
    void addMPoint(QPoint point);
    void addResPoint(QPoint point);
    void setBezierFlag(bool flag) { m_bezierFlag = flag; }
    bool getBezierFlag() const { return m_bezierFlag; }
    void drawNodePoint(QPainter *painter, QPointF point, int mode);

    const QList<QPoint> &nodes() const { return m_nodes; }
    const QList<QPoint> &curve() const { return m_curve; }
    int selectedNode() const { return m_selected; }

    // Both graphs' colours.
    static QColor backgroundColor();
    static QColor nodeColor();
    static QColor curvePointColor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // The class-wide node count n (the curve's degree).
    virtual int nodeCount() const = 0;
    virtual int sampleCount() const = 0;
    virtual QPoint startNode() const = 0;
    virtual QPoint endNode() const = 0;
    virtual void linearRows(int *start, int *end) const = 0;
    virtual void writeTable(const QList<QPoint> &curve, const QList<QPoint> &nodes) = 0;
    virtual void nodeEditChanged() = 0;

    QList<QPoint> m_nodes;
    QList<QPoint> m_curve;

private:
    void editNodes(QPoint position);

    int m_selected = -1;
    bool m_bezierFlag = false;
};

class ExtTblGraph : public CurveTableGraph
{
    Q_OBJECT
public:
    explicit ExtTblGraph(QWidget *parent);

    static void setNodePoints(int n) { sm_nodePoints = n; }
    static int getNodePoints() { return sm_nodePoints; }

protected:
    int nodeCount() const override { return sm_nodePoints; }
    int sampleCount() const override { return 256; }
    QPoint startNode() const override;
    QPoint endNode() const override;
    void linearRows(int *start, int *end) const override;
    void writeTable(const QList<QPoint> &curve, const QList<QPoint> &nodes) override;
    void nodeEditChanged() override;

private:
    ExtTblEditorWidget *m_page;
    static int sm_nodePoints;
};

class TableGraph : public CurveTableGraph
{
    Q_OBJECT
public:
    explicit TableGraph(QWidget *parent);

    static void setNodePoints(int n) { sm_nodePoints = n; }
    static int getNodePoints() { return sm_nodePoints; }
    // The node count follows the nodes held, and the curve is computed from them.
    void execInterpolation();

protected:
    int nodeCount() const override { return sm_nodePoints; }
    int sampleCount() const override { return 512; }
    QPoint startNode() const override;
    QPoint endNode() const override;
    void linearRows(int *start, int *end) const override;
    void writeTable(const QList<QPoint> &curve, const QList<QPoint> &nodes) override;
    void nodeEditChanged() override;

private:
    TableEditorWidget *m_page;
    static int sm_nodePoints;
};

// The node layout both curve-table pages keep in their set, stored without sending:
// node j at block j, indexes 1 (x) and 2 (y); at block 0 the node count (3) and the
// FIRST VALUE and LAST VALUE texts (4, 5).
namespace curvenodes {

constexpr unsigned int XIndex = 1;
constexpr unsigned int YIndex = 2;
constexpr unsigned int CountIndex = 3;
constexpr unsigned int FirstIndex = 4;
constexpr unsigned int LastIndex = 5;

// A decimal text; 0 when it is no number.
int number(const QString &text);
void store(nuv::velk::data::PsDataContainer *container, unsigned int id, int nodeCount,
           const QString &first, const QString &last, const QList<QPoint> &nodes);
// The stored node count text ("0" when none is stored); the count list moves to the item
// of count - 1 when there is one, else to `fallback` (-1: stays).
QString restoreNodeCount(const nuv::velk::data::PsDataContainer *container, unsigned int id,
                         QComboBox *countList, int fallback);
// Appends nodes 0 to count, while both coordinates are stored.
void restoreNodes(const nuv::velk::data::PsDataContainer *container, unsigned int id, int count,
                  CurveTableGraph *graph);

// Shows the editable node of that number in the X and Y boxes (Y as the height above the
// bottom), or "//NA" in both when the graph has none.
void showNode(const CurveTableGraph *graph, const QString &number, QLineEdit *x, QLineEdit *y);

} // namespace curvenodes

} // namespace nuv::velk::gui
