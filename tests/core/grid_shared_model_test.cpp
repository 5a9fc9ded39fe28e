/*
 * Checks that one query model can be shared by two DataGrids, each with its own column captions.
 * The captions must survive the query being reloaded while both grids are attached, and captionOf
 * looks up a field name without regard to case.
 */
#include "support/fixtures.h"

#include "core/datagrid.h"

#include <QHeaderView>
#include <QTableView>

namespace {

class SharedGridModel : public AppFixture {};

// Two windows may show one shared query; each grid keeps its own captions.
TEST_F(SharedGridModel, TwoGridsCaptionTheSameFieldDifferently) {
    DataQueryModel* shared = F_DataModule->source("Q_Ysk");
    openQuery(F_DataModule->query("Q_Ysk"), "select id, k_yfje from jxc_ysyfk");
    DataGrid a, b;
    a.setModel(shared);
    b.setModel(shared);
    a.setColumns({{"k_yfje", "应收金额"}});
    b.setColumns({{"k_yfje", "应付金额"}});
    openQuery(F_DataModule->query("Q_Ysk"), "select id, k_yfje from jxc_ysyfk");  // a reload with both attached
    auto header = [](DataGrid& g) {
        auto* view = g.findChild<QTableView*>();
        // Reads the column shown first on screen, by mapping visual position 0 to its logical
        // index.
        const int logical = view->horizontalHeader()->logicalIndex(0);
        return view->model()->headerData(logical, Qt::Horizontal).toString();
    };
    EXPECT_EQ(header(a), QString("应收金额"));
    EXPECT_EQ(header(b), QString("应付金额"));
    EXPECT_EQ(a.captionOf("k_yfje"), QString("应收金额"));
    // The lookup is done in upper case to show that captionOf ignores case.
    EXPECT_EQ(b.captionOf("K_YFJE"), QString("应付金额"));
}

}  // namespace
