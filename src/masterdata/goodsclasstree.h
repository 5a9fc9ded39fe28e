#pragma once
// The goods-class tree lives with the document dialogs that share it.
#include "documents/goodsclasstree.h"
