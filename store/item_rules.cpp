/*
 * Decides whether an item may be added or changed, and words the refusal. CheckItemEdit stops at
 * the first fault, so the catalogue is queried only once name and type are both filled;
 * ItemFaultMessage turns that fault into the text for the same kind of edit.
 */
#include "store/item_rules.h"

#include "store/ledger.h"

ItemFault CheckItemEdit(ItemEdit edit, const QString& name, const QString& type,
                        const QString& currentName, const QString& currentType) {
    if (name.isEmpty()) return ItemFault::NoName;
    if (type.isEmpty()) return ItemFault::NoType;
    // Without this exception, saving an item unaltered would find its own stored row and be
    // refused as Exists.
    const bool unchanged = edit == ItemEdit::Change && name == currentName && type == currentType;
    if (!unchanged && SZItemExists(name, type)) return ItemFault::Exists;
    return ItemFault::None;
}

QString ItemFaultMessage(ItemEdit edit, ItemFault fault) {
    const bool adding = edit == ItemEdit::Add;
    switch (fault) {
    case ItemFault::NoName:
        return adding ? QStringLiteral("请输入收支项目名称!")
                      : QStringLiteral("请输入修改后的收支项目名称!");
    case ItemFault::NoType:
        return adding ? QStringLiteral("请选择收支项目类型!")
                      : QStringLiteral("请选择修改后的收支项目类型!");
    case ItemFault::Exists:
        return adding ? QStringLiteral("系统中已存在该收支项目，不能重复添加!")
                      : QStringLiteral("系统中已存在该收支项目，不能将项目修改为此名称!");
    case ItemFault::None:
        break;
    }
    return {};
}
