/*
 * Builds the starting items once, on first use, and turns them into SQL in the same order. Callers
 * share the one static list by reference.
 */
#include "store/default_catalogue.h"

#include "store/statements.h"

const std::vector<CatalogueItem>& DefaultCatalogue() {
    static const std::vector<CatalogueItem> items = [] {
        std::vector<CatalogueItem> list;
        const auto add = [&list](const QString& type, std::initializer_list<const char*> names) {
            for (const char* name : names)
                list.push_back({QString::fromUtf8(name), type});
        };
        add(QStringLiteral("收入"), {"工资", "奖金", "理财收益", "红包", "其他收入"});
        add(QStringLiteral("支出"), {"餐饮", "买菜", "交通", "购物", "居住", "水电燃气", "通讯",
                                     "医疗", "教育", "娱乐", "人情往来", "其他支出"});
        return list;
    }();
    return items;
}

// Default goes through 17 items, 5 of income and then 12 of expense; the last one's text ends in
// ";\n" too.
QString CatalogueSql(DeliveredCatalogue catalogue) {
    if (catalogue == DeliveredCatalogue::Empty) return {};
    QString sql;
    for (const CatalogueItem& item : DefaultCatalogue())
        sql += purso::statements::DeliveredItemSql(item.Item, item.Type) + QStringLiteral(";\n");
    return sql;
}
