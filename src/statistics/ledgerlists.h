#pragma once
// The seven statistics lists over the stock ledger: one window (LedgerListWindow), seven descriptions.
#include "statistics/ledgerlist.h"

// 入库统计表: purchase and production receipts.
class TF_Rktj : public LedgerListWindow {
    Q_OBJECT
public:
    explicit TF_Rktj(QWidget* parent = nullptr);
    static const LedgerListShape& description();
};

// 退货统计表: purchase returns and defective-goods returns.
class TF_Rkthtj : public LedgerListWindow {
    Q_OBJECT
public:
    explicit TF_Rkthtj(QWidget* parent = nullptr);
    static const LedgerListShape& description();
};

// 出库统计表: sales and department requisitions.
class TF_Cktj : public LedgerListWindow {
    Q_OBJECT
public:
    explicit TF_Cktj(QWidget* parent = nullptr);
    static const LedgerListShape& description();
};

// 退库统计表: customer returns and department returns.
class TF_Cktktj : public LedgerListWindow {
    Q_OBJECT
public:
    explicit TF_Cktktj(QWidget* parent = nullptr);
    static const LedgerListShape& description();
};

// 收货对帐单: everything received from a supplier or a department, returns included.
class TF_Shdzd : public LedgerListWindow {
    Q_OBJECT
public:
    explicit TF_Shdzd(QWidget* parent = nullptr);
    static const LedgerListShape& description();
};

// 发货对帐单 (also opened as 发货成本统计): everything delivered to a customer or a department.
class TF_Fhdzd : public LedgerListWindow {
    Q_OBJECT
public:
    explicit TF_Fhdzd(QWidget* parent = nullptr);
    static const LedgerListShape& description();
};

// 销售毛利统计表: sales and customer returns with the cost and gross profit of each line.
class TF_Xsmltj : public LedgerListWindow {
    Q_OBJECT
public:
    explicit TF_Xsmltj(QWidget* parent = nullptr);
    static const LedgerListShape& description();
};
