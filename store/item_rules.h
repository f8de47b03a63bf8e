#pragma once
// The checks of the item editor on 收支项目设置, in its order, and their
// messages: the page and purso-cli's "item" say the same.
#include <QString>
#include <cstdint>

enum class ItemEdit : std::uint8_t { Add, Change };
enum class ItemFault : std::uint8_t { None, NoName, NoType, Exists };

// name is the trimmed name asked for, type "收入", "支出" or empty; a change
// names the stored pair it changes. A change that keeps the pair exactly, letter
// case included, is stored again without the test for an existing item.
ItemFault CheckItemEdit(ItemEdit edit, const QString& name, const QString& type,
                        const QString& currentName = {}, const QString& currentType = {});
// The notice the page shows for a fault (empty for ItemFault::None).
QString ItemFaultMessage(ItemEdit edit, ItemFault fault);
