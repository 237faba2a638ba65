// bridges
