# The editor's pictures, in the order of the resource lists.
set(plix_pictures
    monNor.png kbd3.png kbd4.png kbd5.png kbd6.png kbd8.png knoDwn.png knoNor.png
    pitDwn.png pitNor.png prod.png Bn0Dwn.png Bn0Nor.png VelkLogo.png)
