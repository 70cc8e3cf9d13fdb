#!/usr/bin/env python3
"""Makes the SVG renderer of Qt SVG 5.15 (Debian's qtsvg-opensource-src) build against Qt 6.

The package archive has Qt SVG only in its Qt 5 version; its renderer is the one Qt 6 carries
on, less the text types Qt 6 took away. This edits the source in place: QStringRef becomes
QStringView, the style selector answers Qt 6's attribute question, and the deprecated QMatrix
call goes. Every edit must find its text, so a changed source stops the build here instead of
building something else.

    port_to_qt6.py SOURCE/src/svg
"""

import re
import sys


def edit(path, changes):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for old, new, *flags in changes:
        regex = "regex" in flags
        count = len(re.findall(old, text)) if regex else text.count(old)
        if count == 0:
            sys.exit(f"port_to_qt6: {path}: not found: {old}")
        text = re.sub(old, new, text) if regex else text.replace(old, new)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(folder):
    handler = [
        ("QXmlStreamStringRef", "QString"),
        ("QStringRef", "QStringView"),
        (r"QStringView\(([\w\.]+)\.string\(\), \1\.position\(\) \+ (\w+), (\w+)\)", r"\1.mid(\2, \3)", "regex"),
        (r"QStringView\(([\w\.]+)\.string\(\), \1\.position\(\), (\w+)\)", r"\1.left(\2)", "regex"),
        ("QStringView strokeRef(name.string(), name.position() + 6, name.length() - 6);",
         "QStringView strokeRef = name.mid(6);"),
        ("QStringView urlRef(attributes.fill.string(), attributes.fill.position() + 3, attributes.fill.length() - 3);",
         "QStringView urlRef = attributes.fill.mid(3);"),
        ("QStringView urlRef(attributes.stroke.string(), attributes.stroke.position() + 3, attributes.stroke.length() - 3);",
         "QStringView urlRef = attributes.stroke.mid(3);"),
        ("const QChar *s = str.string()->constData() + str.position();", "const QChar *s = str.data();"),
        ("colorStrTr.unicode()", "colorStrTr.data()"),
        ("QChar unicode = (uncStr.isEmpty()) ? 0 : uncStr.at(0);",
         "QChar unicode = (uncStr.isEmpty()) ? QChar(0) : uncStr.at(0);"),
        ("*const_cast<QChar *>(end) = 0;", "*const_cast<QChar *>(end) = QChar(0);"),
        ("QStringView(&key, 0, key.length())", "QStringView(key)"),
        (r"QStringView\(&sym\.text, sym\.start, (\w+(?:\.\w+)?)\)", r"QStringView(sym.text).mid(sym.start, \1)", "regex"),
        ("attribute.name = QString(name);", "attribute.name = name.toString();"),
        ("attribute.value = QString(QStringView(sym.text).mid(sym.start, len));",
         "attribute.value = QStringView(sym.text).mid(sym.start, len).toString();"),
        ("attribute.value = QString(QStringView(&value, 0, value.length()));", "attribute.value = value;"),
        ("QStringView str(&instr);", "QStringView str(instr);"),
        ("QStringView(&str)", "QStringView(str)"),
        ("QStringView(&black)", "QStringView(black)"),
        (r"QStringView ref\(&name, 1, name\.length\(\) - 1\);", "QStringView ref = QStringView(name).mid(1);", "regex"),
        # The number parsers read up to a 0: Qt 5 gave an empty reference a pointer to one, Qt 6
        # gives an empty view no pointer at all.
        ("""static bool parsePathDataFast(const QStringView &data, QPainterPath &path);""",
         """// The characters of a view for the parsers that read up to a 0: an empty view has none.
static const QChar *nz(QStringView view)
{
    static const QChar zero[1] = {QChar(0)};
    return view.data() ? view.data() : zero;
}

static bool parsePathDataFast(const QStringView &data, QPainterPath &path);"""),
        (r"\b(str|colorStrTr|value|dashArray|dataStr|byStr|fromStr|toStr|values|pointsStr)\.(?:constData|data)\(\)",
         r"nz(\1)", "regex"),
        ("""    QString attribute(NodePtr node, const QString &name) const override
    {
        QSvgNode *n = svgNode(node);""", """    QString attributeValue(NodePtr node, const QCss::AttributeSelector &aSelector) const override
    {
        const QString &name = aSelector.name;
        QSvgNode *n = svgNode(node);"""),
    ]
    edit(f"{folder}/qsvghandler.cpp", handler)
    edit(f"{folder}/qsvghandler_p.h", [("QXmlStreamStringRef", "QString"), ("QStringRef", "QStringView")])
    edit(f"{folder}/qsvgstyle.cpp", [
        ("font.setWeight(SVGToQtWeight(states.fontWeight));",
         "font.setWeight(QFont::Weight(SVGToQtWeight(states.fontWeight)));")])
    edit(f"{folder}/qsvgfont.cpp", [("            unicode = 0;", "            unicode = QChar(0);")])
    edit(f"{folder}/qsvgrenderer.h", [
        ("#include <QtGui/qmatrix.h>\n", ""),
        ("""#if QT_DEPRECATED_SINCE(5, 15)
    QT_DEPRECATED_X("Use transformForElement()")
    QMatrix matrixForElement(const QString &id) const;
#endif // QT_DEPRECATED_SINCE(5, 15)
""", ""),
    ])
    edit(f"{folder}/qsvgrenderer.cpp", [
        (r"QMatrix QSvgRenderer::matrixForElement\(const QString &id\) const\n\{\n[^}]*\}\n", "", "regex"),
    ])


if __name__ == "__main__":
    main(sys.argv[1])
