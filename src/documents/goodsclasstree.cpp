/*
 * Shows the rows of a goods-class query as a one-column tree and creates, renames and deletes
 * classes in the database. rebuild turns the query snapshot into items, stores each row's cid,
 * pid, sn and name in item data roles, and places each item under the item whose cid equals its
 * pid; reload reopens the query first. The selection helpers read those roles from the current
 * item, and the maintenance methods ask changeGuard, write to the database, then rebuild so the
 * tree matches the stored rows. m_building is raised around every text change the code makes
 * itself, so onItemChanged reacts only to the operator's edits.
 */
#include "documents/goodsclasstree.h"

#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"

#include <QAction>
#include <QHash>
#include <QHeaderView>

namespace {

// The roles start at Qt::UserRole so they never collide with the display role. NameRole keeps the
// stored name so an edited text can be compared with it and restored.
enum Roles { CidRole = Qt::UserRole, PidRole, SnRole, NameRole };

// Appends the item and then its subtree depth first, which is the top-down order of the display;
// nthItem and selectByName depend on this order.
void collectInOrder(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out) {
    out << item;
    for (int i = 0; i < item->childCount(); ++i) collectInOrder(item->child(i), out);
}

}  // namespace

GoodsClassTree::GoodsClassTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("DBTreeView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);  // renaming starts from the menu only
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Every text change arrives here, including those made by rebuild and restore; onItemChanged
    // filters those out through m_building.
    connect(this, &QTreeWidget::itemChanged, this, &GoodsClassTree::onItemChanged);
}

// The tree keeps the pointer without taking ownership and reads from it in every rebuild and
// maintenance call.
void GoodsClassTree::setClassQuery(DataQuery* query) { m_query = query; }

void GoodsClassTree::reload() {
    if (!m_query) return;
    // The cid is read while the old items still exist, before the query closes.
    const int keep = selectedCid();
    m_query->close();
    m_query->open();
    rebuild();
    if (keep >= 0) selectCid(keep);
}

void GoodsClassTree::rebuild() {
    // Raised so the itemChanged signals caused by setText, setData and setFlags below do not start
    // a rename.
    m_building = true;
    const int keep = selectedCid();
    clear();
    // A null or closed query leaves the tree empty.
    if (m_query && m_query->isOpen()) {
        QHash<int, QTreeWidgetItem*> byCid;
        QList<QTreeWidgetItem*> order;
        for (int r = 0; r < m_query->recordCount(); ++r) {
            auto* item = new QTreeWidgetItem;
            const int cid = m_query->valueAt(r, QStringLiteral("gc_cid")).toInt();
            const int pid = m_query->valueAt(r, QStringLiteral("gc_pid")).toInt();
            const QString name = m_query->valueAt(r, QStringLiteral("gc_name")).toString();
            item->setText(0, name);
            item->setData(0, CidRole, cid);
            item->setData(0, PidRole, pid);
            item->setData(0, SnRole, m_query->valueAt(r, QStringLiteral("gc_sn")).toString());
            item->setData(0, NameRole, name);
            if (pid != 0) item->setFlags(item->flags() | Qt::ItemIsEditable);
            // With duplicate cids the first row becomes the parent target; later rows with the
            // same cid still get an item, but no children attach to them.
            if (!byCid.contains(cid)) byCid.insert(cid, item);
            order << item;
        }
        // Items are linked only after all of them exist, so a child row that comes before its
        // parent in the query still finds it.
        for (QTreeWidgetItem* item : order) {
            const int pid = item->data(0, PidRole).toInt();
            QTreeWidgetItem* parent = byCid.value(pid);
            // A pid with no matching row, or a row that is its own parent, becomes a top-level
            // item. For example, a root with pid 0 stays top-level unless some row has cid 0.
            if (parent && parent != item)
                parent->addChild(item);
            else
                addTopLevelItem(item);
        }
    }
    // The selection is restored after m_building drops; selecting changes no text, so no rename
    // follows.
    m_building = false;
    if (keep >= 0) selectCid(keep);
}

QTreeWidgetItem* GoodsClassTree::itemByCid(int cid) const {
    // Walks every item in tree order and returns the first match, so with duplicate cids the
    // earliest one wins. The const_cast is there because the iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<GoodsClassTree*>(this)); *it; ++it)
        if ((*it)->data(0, CidRole).toInt() == cid) return *it;
    return nullptr;
}

// Flattens the tree in pre-order on every call. For a root with children A (which holds A1) and B,
// n=2 gives A1 and n=3 gives B.
QTreeWidgetItem* GoodsClassTree::nthItem(int n) const {
    QList<QTreeWidgetItem*> all;
    for (int i = 0; i < topLevelItemCount(); ++i) collectInOrder(topLevelItem(i), all);
    return n >= 0 && n < all.size() ? all.at(n) : nullptr;
}

int GoodsClassTree::selectedCid() const {
    auto* item = currentItem();
    // -1 means nothing is selected; callers such as reload and rebuild test the result with >= 0.
    return item ? item->data(0, CidRole).toInt() : -1;
}

int GoodsClassTree::selectedPid() const {
    auto* item = currentItem();
    return item ? item->data(0, PidRole).toInt() : -1;
}

QString GoodsClassTree::selectedSn() const {
    auto* item = currentItem();
    return item ? item->data(0, SnRole).toString() : QString();
}

QString GoodsClassTree::selectedName() const {
    auto* item = currentItem();
    return item ? item->data(0, NameRole).toString() : QString();
}

// Returns false and leaves the current item unchanged when no item carries the cid.
bool GoodsClassTree::selectCid(int cid) {
    QTreeWidgetItem* item = itemByCid(cid);
    if (!item) return false;
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

bool GoodsClassTree::selectNth(int n) {
    QTreeWidgetItem* item = nthItem(n);
    if (!item) return false;
    setCurrentItem(item);
    // Unlike selectCid, this also expands the chosen node so its children show.
    item->setExpanded(true);
    scrollToItem(item);
    return true;
}

bool GoodsClassTree::selectByName(const QString& name) {
    QList<QTreeWidgetItem*> all;
    for (int i = 0; i < topLevelItemCount(); ++i) collectInOrder(topLevelItem(i), all);
    for (QTreeWidgetItem* item : all) {
        // Compares the displayed text, not NameRole, so during an in-place edit the typed text is
        // what matches.
        if (item->text(0) == name) {
            // Every ancestor is expanded explicitly before the item becomes current.
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
            setCurrentItem(item);
            item->setExpanded(true);
            scrollToItem(item);
            return true;
        }
    }
    return false;
}

bool GoodsClassTree::locateSelected() {
    const int cid = selectedCid();
    // Fails without a query or a selection. Otherwise the query's own locate decides, which relies
    // on the tree having been built from this query.
    return m_query && cid >= 0 && m_query->locate(QStringLiteral("gc_cid"), cid);
}

void GoodsClassTree::createClass() {
    // The new class becomes a child of the selected node, so nothing happens when no node is
    // selected.
    if (!m_query || !currentItem()) return;
    if (changeGuard && !changeGuard()) return;
    const int pid = selectedCid();
    int cid = 0;
    try {
        DbTransaction tx;
        // The next cid is one above the stored maximum and is read inside the transaction. With an
        // empty table, coalesce gives -1 and the first cid is 0.
        cid = getSqlValue(QStringLiteral("select coalesce(max(gc_cid),-1)+1 from jxc_goodsclass")).toInt();
        m_query->append();
        m_query->setField(QStringLiteral("gc_cid"), cid);
        m_query->setField(QStringLiteral("gc_pid"), pid);
        m_query->setField(QStringLiteral("gc_name"), QStringLiteral("新类别"));
        m_query->post();
        // Runs before commit, so it belongs to the same transaction as the appended row.
        finishNewGoodsClass(m_query);
        tx.commit();
    } catch (...) {
        m_query->cancel();
        reload();  // the snapshot may hold a row the database rolled back
        // The error is rethrown after the tree has been brought back in line with the database, so
        // the caller can still report it.
        throw;
    }
    // The rebuild keeps the parent selected; the lines below then move the selection to the new
    // cid when its item exists.
    rebuild();
    if (QTreeWidgetItem* item = itemByCid(cid)) {
        if (item->parent()) item->parent()->setExpanded(true);
        setCurrentItem(item);
        scrollToItem(item);
        editItem(item, 0);  // the operator names it at once
    }
    // Emitted even when no item with the new cid was found after the rebuild.
    Q_EMIT classCreated(cid);
}

void GoodsClassTree::beginRename() {
    QTreeWidgetItem* item = currentItem();
    // A node with pid 0 is a root and is never renamed; rebuild also gave such items no editable
    // flag.
    if (!item || item->data(0, PidRole).toInt() == 0) return;
    editItem(item, 0);
}

bool GoodsClassTree::renameSelected(const QString& typed) {
    QTreeWidgetItem* item = currentItem();
    if (!item || item->data(0, PidRole).toInt() == 0) return false;
    // Surrounding spaces are dropped and the name is cut to 64 characters; for example, "  Tools
    // " is stored as "Tools".
    const QString name = typed.trimmed().left(64);
    const QString old = item->data(0, NameRole).toString();
    // Puts the stored name back into the item text with m_building raised, so the reset does not
    // re-enter onItemChanged.
    auto restore = [&] {
        m_building = true;
        item->setText(0, old);
        m_building = false;
    };
    if (name.isEmpty()) {  // a class without a name cannot be picked; keep the old one
        restore();
        return false;
    }
    // locateSelected positions the query on the row that renameGoodsClass will change; the guard
    // is asked only after that.
    if (!locateSelected() || (changeGuard && !changeGuard())) {
        restore();
        return false;
    }
    try {
        renameGoodsClass(m_query, name);
    } catch (...) {
        restore();
        throw;
    }
    // NameRole is updated only after the database has taken the name, so the comparison in
    // onItemChanged then sees no change.
    m_building = true;
    item->setText(0, name);
    item->setData(0, NameRole, name);
    m_building = false;
    Q_EMIT classRenamed(item->data(0, CidRole).toInt());
    return true;
}

void GoodsClassTree::onItemChanged(QTreeWidgetItem* item, int column) {
    // Ignores changes made while building or restoring, changes in other columns, and any text
    // equal to the stored name, which covers flag and data changes.
    if (m_building || column != 0 || !item) return;
    if (item->text(0) == item->data(0, NameRole).toString()) return;
    // renameSelected works on the current item, so the edited item is made current first.
    if (item != currentItem()) setCurrentItem(item);
    guarded([&] { renameSelected(item->text(0)); });
}

bool GoodsClassTree::deleteSelected(bool protectDefault) {
    QTreeWidgetItem* item = currentItem();
    if (!item) return false;
    if (changeGuard && !changeGuard()) return false;
    const QString sn = item->data(0, SnRole).toString();
    const int cid = item->data(0, CidRole).toInt();
    const int pid = item->data(0, PidRole).toInt();
    // Goods of the class or of any class below it (their codes begin with this one).
    const QString used =
        getSqlValue(QStringLiteral("select g_sn from jxc_goods where substr(gc_sn,1,length(:sn))=:sn limit 1"),
                    {{QStringLiteral("sn"), sn}});
    // One matching row is enough to refuse, hence limit 1. A class sn of "01" matches goods whose
    // gc_sn is "01" or "0103".
    if (!used.isEmpty()) {
        msgInfo(QStringLiteral("该类别下有商品信息，不能删除！"));
        return false;
    }
    // The root is refused only after the goods check, and without any message.
    if (pid == 0) return false;
    // When protectDefault is set, cid 2 is also kept without a message.
    if (protectDefault && cid == 2) return false;
    if (!msgConfirm(QStringLiteral("您确定要删除当前类别吗?"))) return false;
    // The recursive query collects the cid and every descendant reached through gc_pid, skipping
    // rows whose pid is 0, and deletes them all in one statement. Deleting 5, with child 7 and
    // grandchild 9, removes 5, 7 and 9.
    execSql(QStringLiteral(
                "with recursive sub(cid) as (select cast(:cid as integer) union select c.gc_cid from jxc_goodsclass c, sub "
                "where c.gc_pid=sub.cid and c.gc_pid<>0) "
                "delete from jxc_goodsclass where gc_cid in (select cid from sub)"),
            {{QStringLiteral("cid"), cid}});
    // The parent's cid is read now, because the reopen and rebuild below destroy every item.
    QTreeWidgetItem* parent = item->parent();
    const int parentCid = parent ? parent->data(0, CidRole).toInt() : -1;
    // The query is reopened directly rather than through reload, since the deleted cid can no
    // longer be selected.
    m_query->close();
    m_query->open();
    rebuild();
    if (parentCid >= 0) selectCid(parentCid);
    Q_EMIT classDeleted();
    return true;
}

void GoodsClassTree::enableClassActions(QAction* add, QAction* rename, QAction* del) const {
    // Delete is disabled for a root and for cid 2, and rename for a root. Add stays enabled, and
    // createClass itself returns when nothing is selected.
    const bool root = selectedPid() == 0;
    add->setEnabled(true);
    rename->setEnabled(!root);
    del->setEnabled(!root && selectedCid() != 2);
}
