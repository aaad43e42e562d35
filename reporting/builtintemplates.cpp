#include "builtintemplates.h"

// The resource of a static library must be registered by hand, from outside
// any namespace.
static void initBuiltInTemplates()
{
    Q_INIT_RESOURCE(relatorios);
}

namespace reporting {

QStringList builtInTemplateNames()
{
    return {QStringLiteral("recibo1"), QStringLiteral("recibo2"), QStringLiteral("recebimento"),
            QStringLiteral("pagamento"), QStringLiteral("todos"), QStringLiteral("resumo")};
}

LoadResult loadBuiltInTemplate(const QString& name)
{
    static const bool registered = (initBuiltInTemplates(), true);
    Q_UNUSED(registered);
    return loadTemplateFile(QStringLiteral(":/pravolin/relatorios/%1.json").arg(name));
}

}  // namespace reporting
