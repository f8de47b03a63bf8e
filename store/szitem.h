#pragma once
#include "common/core/dates.h"

#include <QString>

// One entry as the entry pages hand it to SaveSZ.
struct TSZItem {
    QString DH;
    QString ZTName;
    TDateTime InDate = 0;
    QString SZType;
    QString SZItem;
    double JE = 0;
    QString Remark;
};
