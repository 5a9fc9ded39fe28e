#pragma once
// The goods-class tree of the catalogue window and of the goods dialogs' class panel: the rows of a
// goods-class query (gc_cid key, gc_pid parent, gc_name text) as a tree, with the class maintenance
// (create, rename in place, delete) that both places offer.
#include <QTreeWidget>

#include <functional>

class DataQuery;
class QAction;

class GoodsClassTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit GoodsClassTree(QWidget* parent = nullptr);

    void setClassQuery(DataQuery* query);
    DataQuery* classQuery() const { return m_query; }

    // Opens the query again and rebuilds the tree; the selected class stays selected when it still exists.
    void reload();
    void rebuild();

    QTreeWidgetItem* itemByCid(int cid) const;
    QTreeWidgetItem* nthItem(int n) const;  // in tree order, 0 the root
    int selectedCid() const;                // -1 when nothing is selected
    int selectedPid() const;
    QString selectedSn() const;
    QString selectedName() const;
    bool selectCid(int cid);
    bool selectNth(int n);
    bool selectByName(const QString& name);  // the first node in tree order with that text; expands it
    // Positions the query on the selected class's row.
    bool locateSelected();

    // Asked before every class change (create, rename, delete); it tells the operator why not. The
    // owner sets it to its right; unset, changes are allowed.
    std::function<bool()> changeGuard;

    // Class maintenance on the selected node. Messages go to the operator.
    void createClass();                       // a child "新类别" under the selected node
    void beginRename();                       // in-place editing of the node text
    bool renameSelected(const QString& name);  // what the in-place editor does when it ends
    // Refuses a class that still has goods; the root (and, when protectDefault, the default class) is
    // kept silently; asks before deleting the node and everything below it.
    bool deleteSelected(bool protectDefault);
    // The class menu for the selected node: the root can be neither renamed nor deleted, the default
    // class not deleted.
    void enableClassActions(QAction* add, QAction* rename, QAction* del) const;

Q_SIGNALS:
    void classCreated(int cid);
    void classRenamed(int cid);
    void classDeleted();

private:
    void onItemChanged(QTreeWidgetItem* item, int column);
    DataQuery* m_query = nullptr;
    bool m_building = false;
};
