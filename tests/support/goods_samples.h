#pragma once
// A small goods catalogue for tests and screenshots: a class "五金工具" (1001) beside the default
// class, five goods, one of them ("工具套装") made of two others. Runs once per account set.
void sampleGoods();
