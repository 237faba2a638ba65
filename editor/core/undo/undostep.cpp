// undostep
