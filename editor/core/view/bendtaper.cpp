// bendtaper
