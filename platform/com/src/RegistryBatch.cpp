#include "RegistryBatch.h"

#include "RegistryStore.h"

#include <exception>

namespace quarry::com {

RegistryBatch::RegistryBatch() : m_exceptions(std::uncaught_exceptions()) {
    registry::Store& store = registry::Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    store.BeginBatch();
}

RegistryBatch::~RegistryBatch() {
    if (m_finished)
        return;
    // Left by an exception (memory running out in the code that ran the batch): what it was
    // writing is not whole, so the batch is undone.
    if (std::uncaught_exceptions() > m_exceptions)
        registry::Store::Instance().FailOwnBatch(ERROR_NOT_ENOUGH_MEMORY);
    Finish();
}

void RegistryBatch::Fail(LONG status) noexcept {
    if (!m_finished)
        registry::Store::Instance().FailOwnBatch(status);
}

LONG RegistryBatch::Finish() noexcept {
    if (m_finished)
        return ERROR_SUCCESS;
    m_finished = true;
    registry::Store& store = registry::Store::Instance();
    try {
        std::unique_lock<std::mutex> lock = store.Enter();
        return store.EndBatch();
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

} // namespace quarry::com
