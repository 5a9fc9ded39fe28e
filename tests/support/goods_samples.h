#pragma once
#include <QString>
// A small goods catalogue for tests and screenshots: a class "五金工具" (1001) beside the default
// class, five goods, one of them ("工具套装") made of two others. Runs once per account set.
void sampleGoods();

// One goods item of the default class with its opening stock (quantity at `cost`), as the catalogue adds
// it; the preset purchase price is `presetPrice`, or the cost when 0.
void addTestGoods(const QString& code, const QString& name, double qty, double cost, double presetPrice = 0);
