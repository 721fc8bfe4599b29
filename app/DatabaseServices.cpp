/*
 * Holds the one services pointer, null until set; it is not owned.
 */
#include "app/DatabaseServices.h"

namespace {
DatabaseServices_class* g_services = nullptr;
}

DatabaseServices_class* DatabaseServices()
{
    return g_services;
}

void SetDatabaseServices(DatabaseServices_class* services)
{
    g_services = services;
}
