/*
 * Seeds a small goods catalogue through addGoods: one extra goods class, five items with prices,
 * stock and opening value, and parts rows that make one item a kit of two others. addTestGoods
 * adds a single item of class 1000 with its opening stock and value. sampleGoods returns at once
 * when goods other than '00000000' already exist, so a second call adds nothing.
 */
#include "support/goods_samples.h"

#include "core/datamodule.h"
#include "masterdata/goodsops.h"

void sampleGoods() {
    // Any goods row other than '00000000' skips all of the seeding, including the class and kit
    // rows, so an account set that already has goods gets no samples.
    if (getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn<>'00000000'")).toInt() > 0) return;
    execSql(QStringLiteral("insert into jxc_goodsclass (gc_sn,gc_name,gc_jm,gc_pid,gc_cid) "
                           "values ('1001','五金工具','WJGJ',1,3)"));
    struct Item {
        const char* sn;
        const char* name;
        const char* gg;
        const char* dw;
        int cid;
        double jj, sj, kc;
        bool kit;
    } items[] = {
        {"20000001", "台式电脑", "i5/8G/512G", "台", 2, 3200, 3999, 12, false},
        {"20000002", "液晶显示器", "24英寸", "台", 2, 680, 899, 30, false},
        {"30000001", "螺丝刀", "十字 6mm", "套", 3, 8.5, 15, 200, false},
        {"30000002", "扳手", "活动 10寸", "套", 3, 22, 35, 80, false},
        {"30000003", "工具套装", "家用", "套", 3, 30.5, 59, 10, true},
    };
    for (const Item& i : items) {
        GoodsRecord r;
        r.sn = QString::fromUtf8(i.sn);
        r.name = QString::fromUtf8(i.name);
        r.ggName = QString::fromUtf8(i.gg);
        r.dwName = QString::fromUtf8(i.dw);
        r.gcCid = QString::number(i.cid);
        // gcCid and gcSn must name the same class: items with cid 2 go to class 1000, and the
        // others (cid 3) go to the 1001 class inserted above.
        r.gcSn = i.cid == 2 ? QStringLiteral("1000") : QStringLiteral("1001");
        r.hjName = QStringLiteral("默认货架");
        r.jj = i.jj;
        r.sj = i.sj;
        // The lower price levels are 95% and 90% of the sale price. For the desktop at 3999, sj1
        // is 3799.05 and sj2 is 3599.1.
        r.sj1 = i.sj * 0.95;
        r.sj2 = i.sj * 0.9;
        r.kc = i.kc;
        r.pjjj = i.jj;
        // The opening value is cost times stock, for example 3200 × 12 = 38400 for the first item.
        r.hyj = i.jj * i.kc;
        r.zdkc = 5;
        r.tssp = i.kit;
        addGoods(r);
    }
    // These rows run after the loop so all three goods exist. Kit 30000003 is made of 2 × 30000001
    // and 1 × 30000002.
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values "
                           "('30000003','30000001',2,'admin'),('30000003','30000002',1,'admin')"));
}

void addTestGoods(const QString& code, const QString& name, double qty, double cost, double presetPrice) {
    GoodsRecord r;
    r.sn = code;
    r.name = name;
    r.gcCid = QStringLiteral("2");
    r.gcSn = QStringLiteral("1000");
    r.dwName = QStringLiteral("台");
    // Only the preset purchase price takes presetPrice; the average cost and the opening value
    // always follow `cost`. For example, qty 10, cost 5, preset 6 gives jj 6, pjjj 5 and hyj 50.
    r.jj = presetPrice != 0 ? presetPrice : cost;
    r.kc = qty;
    r.pjjj = cost;
    r.hyj = qty * cost;
    addGoods(r);
}
