/*
 * Declares the shelf add dialog, which supplies the save step and the empty-name message.
 */
#pragma once
#include "masterdata/dictwindow.h"

// Adds a shelf ("增加货架信息").
class TF_Hjxx_Add : public DictAddDialog {
    Q_OBJECT
public:
    explicit TF_Hjxx_Add(QWidget* parent = nullptr);

protected:
    bool saveName(const QString& name) override;
    QString nameMessage() const override { return QStringLiteral("货架名称必须填写！"); }
};
