#pragma once

#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace nuv::velk::data {

// Coefficient tables written as C array source: a comment line naming the table, a line
// with the opening brace, one coefficient per line ahead of its comma, a closing brace.
// Every coefficient of every table lands in one list, in file order; nothing checks that
// a value is hexadecimal.
struct FirTableFile
{
    // The coefficients' texts, each its last `digits` characters, upper case.
    QStringList values;
    // (table number, name) for each table whose preceding line carried a "//" comment.
    QList<QPair<int, QString>> names;

    static FirTableFile parse(QIODevice &device, int digits = 5);
};

} // namespace nuv::velk::data
