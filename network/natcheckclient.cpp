/*
 * Supplies the create function that the class table in networkinit.cpp lists.
 */
#include "network/natcheckclient.h"

cBase* createNatCheckClient()
{
    return new cNatCheckClient();
}
