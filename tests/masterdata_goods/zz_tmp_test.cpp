/*
 * Saves two screenshots of TF_Spxxgl_Add for inspection by eye: one with its class tree open, one
 * with the picker that btnAddOldClick opens after chkTssp is ticked.
 */
#include "masterdata/spxxgl_add.h"
#include "masterdata/goodsclasstree.h"
#include "support/fixtures.h"
#include "support/goods_samples.h"
#include <QCheckBox>
#include <QFrame>
TEST_F(AppFixture, TmpShots) {
    loadSystemParams();
    G.settings["cs_ys"] = "1";
    sampleGoods();
    auto* w = form<TF_Spxxgl_Add>();
    w->FormActivate();
    w->show();
    w->btnClassClick();
    // Lets the shown window lay out and paint before grab() takes the picture.
    QCoreApplication::processEvents();
    w->grab().save("/tmp/goodsshot_add_class.png");
    w->btnClassExitClick();
    w->chkTssp->setChecked(true);
    w->chkTsspClick();
    w->btnAddOldClick();
    QCoreApplication::processEvents();
    w->grab().save("/tmp/goodsshot_add_picker.png");
}
