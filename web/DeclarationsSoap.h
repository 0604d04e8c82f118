#pragma once
// The library's SOAP declarations (the company-data service and the three e-signature
// services) registered with the SOAP registry. Programs and tests that use the library call
// it once at start-up, before anything reads the registry; again does nothing.
void EnregistrerDeclarationsSoap();
