// An editor piece that reaches for the application's settings instead of being handed them,
// beside a pool it makes and uses itself.
#include "app/support/Settings.h"

namespace vorlix {

struct Pool {
    static Pool& shared();
    void use() {}
};

Pool& Pool::shared()
{
    static Pool pool;
    return pool;
}

void remember()
{
    Pool::shared().use();
    Settings::shared().defaults();
}

} // namespace vorlix
